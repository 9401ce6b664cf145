#pragma once

#include "scene/body_tables.h"
#include "scene/scene_state.h"

// Link constants of the ball.
constexpr double kBodyLinkDamping = 0.25;
constexpr double kAnchorLinkDamping = 0.1;
constexpr double kLinkStiffness = 0.6;
constexpr double kLinkRestLength = 1.0;
constexpr double kFarAnchorRestLength = 1.4510592;
constexpr double kLinkMinLength = 0.5;
constexpr double kLinkTolerance = 0.001;

// Radii: the ball's 13 body particles and the anchors and the extra one.
constexpr double kBodyRadius = 0.9;
constexpr double kSmallRadius = 0.1;

// Index of the gravity force, registered after the links and switched off.
constexpr int kGravityForceIndex = kLinkCount;

// Creates the scene's particle system with the ball's 20 particles, its 66
// links and a disabled gravity force, and keeps it in scene.sceneSystem.
// Everything it makes lives until the library unloads. A construction cut
// short by a failed allocation leaves scene as it was.
void buildScene(SceneState& scene);
