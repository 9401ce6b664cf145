#pragma once

#include <cstdint>
#include <functional>
#include <vector>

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

    // In two steps: the frame drawn and read back into rows (on the thread
    // with the context), then, on any thread, the picture made of them.
    void drawInto(const std::function<void()>& draw, std::vector<std::uint8_t>& rows);
    void resolve(const std::vector<std::uint8_t>& rows, Image& picture) const;

  private:
    int width_;
    int height_;
    int supersampling_;
    Camera camera_;
    OffscreenContext context_;
};
