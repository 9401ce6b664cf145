#pragma once

#include <functional>

#include "images/image.h"
#include "render/camera.h"
#include "render/offscreen_context.h"

// Renders one frame of the plug-in offscreen: sets the host's OpenGL state
// (camera, depth test, lighting model), lets the plug-in draw, and reads the
// picture back, supersampled as gl_frame.h says.
class FrameRenderer {
  public:
    static constexpr int kMaxSide = 4096;  // pixels, for either side of a picture

    FrameRenderer(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    const Camera& camera() const { return camera_; }

    Image render(const std::function<void()>& draw);

  private:
    int width_;
    int height_;
    int supersampling_;
    Camera camera_;
    OffscreenContext context_;
};
