/*
 * Draws each frame enlarged by the supersampling factor and averages it down; only drawing and
 * reading back use the OpenGL context.
 */
#include "render/frame_renderer.h"

#include "render/gl_frame.h"

// Members initialise in declaration order, so supersampling_ must stay declared before context_,
// whose size uses it.
FrameRenderer::FrameRenderer(int width, int height)
    : width_(width),
      height_(height),
      supersampling_(supersamplingFor(width, height)),
      camera_(Camera::framingScene(width, height)),
      context_(width * supersampling_, height * supersampling_) {}

void FrameRenderer::drawInto(const std::function<void()>& draw, std::vector<std::uint8_t>& rows) {
    context_.makeCurrent();
    prepareFrame(camera_, context_.width(), context_.height());
    draw();
    context_.readRows(rows);
}

void FrameRenderer::resolve(const std::vector<std::uint8_t>& rows, Image& picture) const {
    // Read bottom row first (drawInto's rows): the picture's top row is the
    // buffer's last.
    const auto rowBytes = static_cast<std::ptrdiff_t>(context_.width()) * 4;
    // A 200-pixel-wide picture supersampled by 2 has 1600-byte rows; the negative stride walks
    // from the last back to the first.
    const PixelRows frame{rows.data() + (context_.height() - 1) * rowBytes, -rowBytes,
                          context_.width(), context_.height(), true};
    downscale(frame, supersampling_, picture);
}
