#include "scene/scene_renderer.h"

#include <GL/gl.h>

#include <cmath>
#include <limits>

#include "host_interface/host_state.h"
#include "scene/body_tables.h"
#include "scene/scene_state.h"
#include "tarvik.h"

namespace {

// The ball and the block are tilted toward the viewer by this angle about x.
constexpr float kTiltDegrees = 15.0f;
constexpr float kBlockDepth = -20.0f;
constexpr double kBlockHeight = 1.5;
constexpr double kBlockWidth = 1.5;

// Control values go to OpenGL as they come, however large: with IEEE floats a
// value beyond the float range becomes an infinity and NaN stays NaN.
static_assert(std::numeric_limits<float>::is_iec559);
float controlAsFloat(ControlId id) {
    return static_cast<float>(readControl(id));
}

void drawBall() {
    diffuse_color(0.8, 0.3, 0.8);
    glPushMatrix();
    const float x = controlAsFloat(ControlId::StartX);
    const float y = controlAsFloat(ControlId::StartY);
    const float z = controlAsFloat(ControlId::StartZ);
    glTranslatef(x, y, z);
    glRotatef(kTiltDegrees, 1.0f, 0.0f, 0.0f);
    glGetFloatv(GL_MODELVIEW_MATRIX, sceneState().ballMatrix);
    // One normal per face: flat shading. The normals point into the ball.
    glBegin(GL_TRIANGLES);
    const ParticleSystem& system = *sceneState().sceneSystem;
    for (int t = 0; t < kFaceCount; ++t) {
        const Vec3& p0 = system.particles[triangles[t][0]]->position;
        const Vec3& p1 = system.particles[triangles[t][1]]->position;
        const Vec3& p2 = system.particles[triangles[t][2]]->position;
        const Vec3 n = faceNormal(p0 - p1, p1 - p2);
        const double normal[3] = {n.x, n.y, n.z};
        glNormal3dv(normal);
        glVertex3d(p0.x, p0.y, p0.z);
        glVertex3d(p1.x, p1.y, p1.z);
        glVertex3d(p2.x, p2.y, p2.z);
    }
    glEnd();
    glPopMatrix();
}

void captureWallFrame() {
    glPushMatrix();
    const float x = controlAsFloat(ControlId::WallX);
    const float y = controlAsFloat(ControlId::WallY);
    const float z = controlAsFloat(ControlId::WallZ);
    glTranslatef(x, y, z);
    glRotatef(controlAsFloat(ControlId::WallRotate), 0.0f, 1.0f, 0.0f);
    glGetFloatv(GL_MODELVIEW_MATRIX, sceneState().wallMatrix);
    glPopMatrix();
}

// The block moves on in every frame drawn at a positive host time, whether or
// not the simulation advanced; the translation uses the value from before.
void drawBlock() {
    diffuse_color(0.5, 0.6, 0.8);
    double& blockX = sceneState().blockX;
    glPushMatrix();
    glTranslatef(static_cast<float>(blockX), 0.0f, kBlockDepth);
    glRotatef(kTiltDegrees, 1.0f, 0.0f, 0.0f);
    if (hostState().currentTime > 0.0) {
        blockX = blockX + blockStep;
    }
    box(blockSize, kBlockHeight, kBlockWidth);
    glPopMatrix();
}

}  // namespace

Vec3 faceNormal(const Vec3& e1, const Vec3& e2) {
    Vec3 n(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length != 0.0) {
        n.x /= length;
        n.y /= length;
        n.z /= length;
    }
    return n;
}

void drawScene() {
    drawBall();
    captureWallFrame();
    drawBlock();
}
