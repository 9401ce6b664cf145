#include "frame_renderer.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

constexpr float kBackground[4] = {0.94f, 0.94f, 0.92f, 1.0f};
constexpr float kSceneAmbient[4] = {0.8f, 0.8f, 0.8f, 1.0f};

int supersamplingFor(int width, int height) {
    return std::max(width, height) * 2 <= FrameRenderer::kMaxSide ? 2 : 1;
}

}  // namespace

FrameRenderer::FrameRenderer(int width, int height)
    : width_(width),
      height_(height),
      supersampling_(supersamplingFor(width, height)),
      camera_(Camera::framingScene(width, height)),
      context_(width * supersampling_, height * supersampling_) {}

Image FrameRenderer::render(const std::function<void()>& draw) {
    context_.makeCurrent();
    prepareFrame();
    draw();
    Image frame;
    frame.width = context_.width();
    frame.height = context_.height();
    frame.rgba = context_.readPixels();
    return supersampling_ == 1 ? frame : downscale(frame, supersampling_);
}

void FrameRenderer::prepareFrame() const {
    glViewport(0, 0, context_.width(), context_.height());
    glClearColor(kBackground[0], kBackground[1], kBackground[2], kBackground[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);

    // The ball's faces are wound so that from outside we see their back
    // sides, and their normals point inward. Two-sided lighting lights a back
    // face with its normal reversed, so the ball is lit from outside as a
    // solid; the block's outward front faces are lit as usual.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kSceneAmbient);

    camera_.load();
    // Identity model-view: the light the plug-in places is in eye space.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
