#include "render/frame_renderer.h"

#include "render/gl_frame.h"

FrameRenderer::FrameRenderer(int width, int height)
    : width_(width),
      height_(height),
      supersampling_(supersamplingFor(width, height)),
      camera_(Camera::framingScene(width, height)),
      context_(width * supersampling_, height * supersampling_) {}

Image FrameRenderer::render(const std::function<void()>& draw) {
    context_.makeCurrent();
    prepareFrame(camera_, context_.width(), context_.height());
    draw();
    Image frame;
    frame.width = context_.width();
    frame.height = context_.height();
    frame.rgba = context_.readPixels();
    return supersampling_ == 1 ? frame : downscale(frame, supersampling_);
}
