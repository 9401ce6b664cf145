#pragma once

#include <functional>

#include "camera.h"
#include "image.h"

// The 3-D view, drawn in the window's OpenGL context into a framebuffer
// object of its own, supersampled and set up exactly as plugin-host draws a
// frame, so the same frame gives the same picture. The picture is kept as an
// image (for shots and recordings) and as a texture (for the window).
//
// While the plug-in draws a frame its OpenGL calls are also recorded (a
// display list, compiled and executed). Seeing the frame from another camera
// replays that record: the plug-in is not called again, so nothing of its
// state moves on when the view is orbited, zoomed or repainted.
class ViewRenderer {
  public:
    // The context must be current; throws std::runtime_error if the
    // framebuffer cannot be made.
    ViewRenderer(int width, int height);
    ~ViewRenderer();
    ViewRenderer(const ViewRenderer&) = delete;
    ViewRenderer& operator=(const ViewRenderer&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    const Image& picture() const { return picture_; }
    unsigned texture() const { return texture_; }

    // A new frame: the plug-in draws it from orbit, and it is recorded.
    void render(const Camera::Orbit& orbit, const std::function<void()>& draw);
    // The last frame again, from orbit, without the plug-in.
    void replay(const Camera::Orbit& orbit);

  private:
    void drawPass(const Camera::Orbit& orbit, const std::function<void()>& draw);

    int width_;
    int height_;
    int supersampling_;
    unsigned framebuffer_ = 0;
    unsigned colour_ = 0;
    unsigned depth_ = 0;
    unsigned texture_ = 0;
    unsigned record_ = 0;  // the display list of the last frame
    bool recorded_ = false;
    Image picture_;
};
