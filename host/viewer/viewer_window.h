#pragma once

#include <string>
#include <vector>

#include "images/image.h"

struct GLFWwindow;

// The viewer's window: a GLFW window on the X display with a compatibility
// OpenGL context (the plug-in draws with fixed-function OpenGL) and Dear
// ImGui on it through its GLFW and OpenGL2 back-ends. The constructor makes
// the context current; without a display it throws std::runtime_error
// "no display: ...".
class ViewerWindow {
  public:
    ViewerWindow(int width, int height, const std::string& title);
    ~ViewerWindow();
    ViewerWindow(const ViewerWindow&) = delete;
    ViewerWindow& operator=(const ViewerWindow&) = delete;

    // The user cannot make the window smaller than this.
    void setMinimumSize(int width, int height);

    bool closeRequested() const;
    void requestClose();

    // Handles the events that have come, waiting up to timeout seconds for
    // one when none has.
    void waitEvents(double timeoutSeconds);

    // One frame of the user interface: begin, then ImGui calls, then render,
    // which draws it into the back buffer, and present, which shows it.
    void beginFrame();
    void render();
    void present();

    // The keys pressed (GLFW key codes, repeats included) since the last
    // call, oldest first. Kept apart from ImGui's key state, which misses a
    // key pressed and released between two frames.
    std::vector<int> takeKeyPresses();

    int width() const;  // framebuffer pixels
    int height() const;

    // The back buffer as drawn by render(): the whole window.
    Image capture() const;

  private:
    static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);

    GLFWwindow* window_ = nullptr;
    std::vector<int> keyPresses_;
};
