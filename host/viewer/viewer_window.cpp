/*
 * Opens a GLFW window, binds Dear ImGui to it and gives the viewer its paint cycle, key queue and
 * screenshots. A paint goes beginFrame, widgets, render, present; capture belongs between the last
 * two, because the back buffer's content is undefined after a swap. Key presses arrive through
 * GLFW's callback while events are handled and wait in keyPresses_ until takeKeyPresses collects
 * them.
 */
#include "viewer/viewer_window.h"

#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>

#include <cstdlib>
#include <stdexcept>

#include "render/colour_buffer.h"

namespace {

// GLFW reports its failures here; the viewer says them in its own words.
void ignoreGlfwError(int, const char*) {}

// An unset and an empty DISPLAY count as the same case; otherwise the message quotes the name that
// was tried.
std::string noDisplayMessage() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        return "no display: set DISPLAY or run under xvfb-run";
    }
    return std::string("no display: cannot open display '") + display +
           "'; set DISPLAY or run under xvfb-run";
}

}  // namespace

ViewerWindow::ViewerWindow(int width, int height, const std::string& title) {
    // GLFW allows this call before glfwInit, so a failing start is covered too.
    glfwSetErrorCallback(ignoreGlfwError);
    if (!glfwInit()) {
        throw std::runtime_error(noDisplayMessage());
    }
    // Any version, compatibility profile: what a fixed-function plug-in needs.
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    window_ = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
    if (window_ == nullptr) {
        // A constructor that throws never gets its destructor run, so GLFW is shut down by hand.
        glfwTerminate();
        throw std::runtime_error("cannot open a window with an OpenGL context on the display");
    }
    glfwMakeContextCurrent(window_);
    // Acts on the current context, so it must follow the line above. With an interval of 1 a swap
    // waits for the display's refresh, which also paces whoever calls present.
    glfwSwapInterval(1);
    // The way back from the static onKey to this object, whose address must therefore not change;
    // the deleted copy operations see to that.
    glfwSetWindowUserPointer(window_, this);
    // Before ImGui's back-end, which passes every key on to it.
    glfwSetKeyCallback(window_, onKey);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // the layout is the viewer's, not saved
    ImGui::StyleColorsLight();
    ImGui_ImplGlfw_InitForOpenGL(window_, true);
    ImGui_ImplOpenGL2_Init();
}

// Takes things down in the reverse order of the constructor: the back-ends still need the ImGui
// context, and the OpenGL one the window's context.
ViewerWindow::~ViewerWindow() {
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(window_);
    glfwTerminate();
}

void ViewerWindow::setMinimumSize(int width, int height) {
    glfwSetWindowSizeLimits(window_, width, height, GLFW_DONT_CARE, GLFW_DONT_CARE);
}

void ViewerWindow::onKey(GLFWwindow* window, int key, int, int action, int) {
    if (action != GLFW_RELEASE) {
        static_cast<ViewerWindow*>(glfwGetWindowUserPointer(window))->keyPresses_.push_back(key);
    }
}

std::vector<int> ViewerWindow::takeKeyPresses() {
    std::vector<int> keys;
    // Swapping with an empty vector hands the keys over and clears the queue in one move.
    keys.swap(keyPresses_);
    return keys;
}

bool ViewerWindow::closeRequested() const {
    return glfwWindowShouldClose(window_) != 0;
}

void ViewerWindow::requestClose() {
    glfwSetWindowShouldClose(window_, GLFW_TRUE);
}

void ViewerWindow::waitEvents(double timeoutSeconds) {
    // A timeout of 0, as a scripted step passes, only handles what has already come and returns at
    // once.
    if (timeoutSeconds > 0) {
        glfwWaitEventsTimeout(timeoutSeconds);
    } else {
        glfwPollEvents();
    }
}

void ViewerWindow::beginFrame() {
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
}

void ViewerWindow::render() {
    ImGui::Render();
    glViewport(0, 0, width(), height());
    glClearColor(0.82f, 0.82f, 0.80f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Whatever the back-end sets is undone, so that the plug-in's next frame
    // starts from the state it left, as in plugin-host.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // Client state, such as vertex array pointers and pixel storage modes, is not covered by
    // glPushAttrib and has a stack of its own.
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    glPopClientAttrib();
    glPopAttrib();
}

void ViewerWindow::present() {
    glfwSwapBuffers(window_);
}

int ViewerWindow::width() const {
    int w = 0, h = 0;
    glfwGetFramebufferSize(window_, &w, &h);
    return w;
}

int ViewerWindow::height() const {
    int w = 0, h = 0;
    glfwGetFramebufferSize(window_, &w, &h);
    return h;
}

Image ViewerWindow::capture() const {
    Image image;
    image.width = width();
    image.height = height();
    glReadBuffer(GL_BACK);
    image.rgba = readColourBuffer(image.width, image.height);
    return image;
}
