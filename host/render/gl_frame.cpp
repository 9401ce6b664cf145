#include "render/gl_frame.h"

#include <GL/gl.h>

#include <algorithm>

#include "render/frame_renderer.h"

int supersamplingFor(int width, int height) {
    return std::max(width, height) * 2 <= FrameRenderer::kMaxSide ? 2 : 1;
}

void prepareFrame(const Camera& camera, int pixelWidth, int pixelHeight) {
    glViewport(0, 0, pixelWidth, pixelHeight);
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
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kSceneAmbient.data());

    camera.load();
    // Identity model-view: the light the plug-in places is in eye space.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
