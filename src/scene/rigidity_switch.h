#pragma once

#include "math/vec3.h"
#include "scene/scene_state.h"

// The rigidity mode: one AngleForce on each of the ball's 50 triangles,
// appended to the scene's forces as one set and taken out again by position.
// Both operations are idempotent. The set (SceneState::angleForceTable) is
// built once and registered again at each later installation: its forces hold
// nothing that changes, so a reinstalled set acts exactly like a fresh one and
// no frame allocates.

// Coefficients: the centre triangles get a tenth of the faces' damping and
// stiffness; the dead zone is the same.
constexpr double kFaceAngleDamping = 0.25;
constexpr double kFaceAngleStiffness = 0.6;
constexpr double kCentreAngleDamping = 0.025;
constexpr double kCentreAngleStiffness = 0.06;
constexpr double kAngleTolerance = 0.001;

// The rest angles of triangle t, from the rest shape (never from the current
// positions), folded like measured angles.
Vec3 restAnglesOf(int t);

void installAngleForces(SceneState& scene);
void removeAngleForces(SceneState& scene);
