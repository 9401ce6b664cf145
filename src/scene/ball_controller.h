#pragma once

#include <cstdint>

#include "host_interface/host_state.h"
#include "math/vec3.h"
#include "scene/body_tables.h"

struct SceneState;

// The ball's lower cap: the particles linked to the -y anchor.
constexpr int kBaseParticleCount = kLinksPerAnchor;

// The controller's own state (SceneState::ballController). It lives for the
// whole load of the library and is never reset: the ball's story happens once
// per load.
struct BallControllerState {
    bool captured = false;        // basePositions recorded
    bool hit = false;             // the block arrived or a particle was inside the wall box
    bool blockArrived = false;    // the press has begun; the wall no longer counts
    bool anticipating = false;    // an anticipation move is in progress
    bool finished = false;        // an anticipation move has ended; the block is not watched
    double hitTime = 0.0;         // host time of the first hit; 0 while there has been none
    double prevDepth = 0.0;       // press depth of the previous press run
    std::int32_t frameCount = 0;  // runs of the current anticipation
    double targetFrames = 0.0;    // length of the current anticipation in runs, untruncated
    Vec3 basePositions[kBaseParticleCount];  // the lower cap at the first run
    Vec3 targetPositions[kParticleCount];    // press reference shape, later anticipation target
    Vec3 stepOffsets[kParticleCount];        // displacement per anticipation run
};

// The press floor: the y of the lowest surface particles at rest.
constexpr double kPressFloor = -kIcoLong;
// Sideways shear per unit of height of the particles the press passes.
constexpr double kShearFactor = 2.0;
// Where the ball lands after a press, from the centre particle.
constexpr Vec3 kPressAnticipationOffset{-kIcoLong, kIcoLong, 0.0};

// Directs the ball once per advancing frame, before the Euler step: switches
// the rigidity mode, presses the ball once the block has arrived, runs the
// anticipation move, and bounces or stops particles inside the wall box. It
// works on the scene's particles, its own state, the rigidity switch and the
// wall's kept inverse; it reads the block and the frames of the last drawing,
// and controls and the clock from the host.
void updateBall(SceneState& scene, const HostState& host);
