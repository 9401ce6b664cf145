/*
 * Draws one frame with fixed-function OpenGL: the particle ball's faces, then the sliding block,
 * with the wall only placed between them. Host controls position the ball and the wall, while the
 * block's x comes from the scene. Each helper works inside its own push and pop, so every
 * placement starts from the caller's model-view matrix and none builds on another.
 */
#include "scene/scene_renderer.h"

#include <GL/gl.h>

#include <cmath>
#include <limits>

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
float controlAsFloat(const HostState& host, ControlId id) {
    return static_cast<float>(readControl(host, id));
}

void drawBall(const ParticleSystem& system, const HostState& host, float (&ballMatrix)[16]) {
    diffuse_color(0.8, 0.3, 0.8);
    glPushMatrix();
    const float x = controlAsFloat(host, ControlId::StartX);
    const float y = controlAsFloat(host, ControlId::StartY);
    const float z = controlAsFloat(host, ControlId::StartZ);
    glTranslatef(x, y, z);
    glRotatef(kTiltDegrees, 1.0f, 0.0f, 0.0f);
    // Read after both transforms and before the pop discards them; glGet calls are not allowed
    // between glBegin and glEnd.
    glGetFloatv(GL_MODELVIEW_MATRIX, ballMatrix);
    // One normal per face: flat shading. The normals point into the ball.
    glBegin(GL_TRIANGLES);
    // Only the first kFaceCount rows of triangles are drawn, so these must be the faces.
    for (int t = 0; t < kFaceCount; ++t) {
        const Vec3& p0 = system.particles[triangles[t][0]]->position;
        const Vec3& p1 = system.particles[triangles[t][1]]->position;
        const Vec3& p2 = system.particles[triangles[t][2]]->position;
        // Both edges run backwards, and the two signs cancel in the cross product: n is the
        // right-hand normal of the order p0, p1, p2.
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

void captureWallFrame(const HostState& host, float (&wallMatrix)[16]) {
    glPushMatrix();
    const float x = controlAsFloat(host, ControlId::WallX);
    const float y = controlAsFloat(host, ControlId::WallY);
    const float z = controlAsFloat(host, ControlId::WallZ);
    glTranslatef(x, y, z);
    // Issued after the translation, so the wall turns about its own origin, not the scene's.
    glRotatef(controlAsFloat(host, ControlId::WallRotate), 0.0f, 1.0f, 0.0f);
    glGetFloatv(GL_MODELVIEW_MATRIX, wallMatrix);
    glPopMatrix();
}

void drawBlock(double blockX) {
    diffuse_color(0.5, 0.6, 0.8);
    glPushMatrix();
    glTranslatef(static_cast<float>(blockX), 0.0f, kBlockDepth);
    glRotatef(kTiltDegrees, 1.0f, 0.0f, 0.0f);
    // The box starts at its frame's origin and the tilt about x leaves x alone, so the block spans
    // blockX to blockX + blockSize.
    box(blockSize, kBlockHeight, kBlockWidth);
    glPopMatrix();
}

}  // namespace

Vec3 faceNormal(const Vec3& e1, const Vec3& e2) {
    Vec3 n(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Skipping length 0 avoids 0/0, which would give NaN. Otherwise (2,0,0) x (0,3,0) = (0,0,6)
    // has length 6 and becomes (0,0,1).
    if (length != 0.0) {
        n.x /= length;
        n.y /= length;
        n.z /= length;
    }
    return n;
}

CapturedFrames drawScene(const SceneState& scene, const HostState& host) {
    CapturedFrames captured;
    // Dereferenced unchecked: buildScene must have run first.
    drawBall(*scene.sceneSystem, host, captured.ballMatrix);
    captureWallFrame(host, captured.wallMatrix);
    drawBlock(scene.blockX);
    return captured;
}
