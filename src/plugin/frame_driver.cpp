#include "plugin/frame_driver.h"

#include <GL/gl.h>

#include <cmath>

#include "plugin/plugin_state.h"
#include "scene/ball_controller.h"
#include "scene/scene_renderer.h"

namespace {

// Clock intervals of this length or less are dropped, not accumulated.
constexpr double kMinimumStep = 0.0001;

constexpr GLfloat kLightPosition[4] = {-3.0f, 0.0f, -2.0f, 1.0f};
constexpr GLfloat kLightAmbient[4] = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr GLfloat kLightSpecular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr GLfloat kLightDiffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// One explicit Euler step of whatever length the host clock gives: no
// subdivision and no limit. A clock that is not finite (a broken host) would
// make an infinite step and wreck the ball for good, so such a frame is drawn
// but the simulation and its clock stay where they are.
void advanceSimulation(SceneState& scene, const HostState& host, double t) {
    ParticleSystem& system = *scene.sceneSystem;
    if (!std::isfinite(t)) {
        system.timeStep = 0.0;
        return;
    }
    if (t - system.time > kMinimumStep && t > 0.0) {
        system.timeStep = t - system.time;
        updateBall(scene, host);
        system.eulerStep();
    } else {
        system.timeStep = 0.0;
    }
    system.time = t;
}

// The position is given while the host's model-view matrix is current, so
// OpenGL places the light by the host's view.
void setUpLight() {
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT1);
    glDisable(GL_LIGHT0);
    glLightfv(GL_LIGHT1, GL_POSITION, kLightPosition);
    glLightfv(GL_LIGHT1, GL_AMBIENT, kLightAmbient);
    glLightfv(GL_LIGHT1, GL_SPECULAR, kLightSpecular);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, kLightDiffuse);
}

// The block moves on in every frame drawn at a positive host time, whether or
// not the simulation advanced. It has been drawn where it stood before.
void moveBlockOn(SceneState& scene, double t) {
    if (t > 0.0) {
        scene.blockX = scene.blockX + blockStep;
    }
}

}  // namespace

void runFrame(PluginState& state) {
    HostState& host = state.host;
    SceneState& scene = state.scene;
    const double t = host.hostCallbacks.getTime();
    host.currentTime = t;
    advanceSimulation(scene, host, t);
    setUpLight();
    // The scene is drawn relative to the eye; the identity is left for the host.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // What the drawing captured is what the next frame's controller works with.
    scene.lastDrawn = drawScene(scene, host);
    moveBlockOn(scene, t);
}
