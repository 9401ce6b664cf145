#pragma once

#include "host_interface/host_state.h"
#include "math/vec3.h"

struct SceneState;

// The model-view matrices of the ball's and the wall's frames as a drawing
// captured them, in OpenGL's column-major order (row r, column c at index
// 4c + r).
struct CapturedFrames {
    float ballMatrix[16] = {};
    float wallMatrix[16] = {};
};

// Unit normal e1 x e2; a cross product of length 0 is returned unchanged.
Vec3 faceNormal(const Vec3& e1, const Vec3& e2);

// Draws the ball's faces in the ball's frame, places the wall's frame (the
// wall itself is not drawn) and draws the sliding block where the scene has
// it, with the placement controls read from the host. Changes nothing of the
// scene: the frames it captures it hands back. Leaves the model-view matrix
// as it found it.
CapturedFrames drawScene(const SceneState& scene, const HostState& host);
