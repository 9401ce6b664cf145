#pragma once

#include "particles/angle_force.h"

// The batched form of AngleForce::apply, as AngleForce::applyRun uses it: a
// run's triangles are listed a chunk at a time, and each chunk goes in steps:
//   1. in lanes, several triangles at once, what apply() works out before the
//      arc cosines: cosines, directions, stretchings (angle_run_lanes.h: the
//      same operations, so lane by lane the same bits);
//   2. the arc cosines of the corners that may push, one call each (unless the
//      cosine is the one of the corner's last angle);
//   3. in lanes again, the exact dead-zone tests and the pushes;
//   4. the pushes added to the corners' accumulators, in list and corner order.
struct AngleChunk {
    static constexpr int kSize = 32;
    // Past the last triangle, room for the widest lanes (four) to read on:
    // the spare entries repeat the last triangle.
    static constexpr int kRoom = kSize + 3;
    using PerCorner = double[3][kRoom];  // [corner][triangle]

    int size = 0;
    AngleForce* force[kRoom];
    Particle* corner[3][kRoom];
    const DeadZoneCosines* deadZone[kRoom];
    KeptAngles* keptAngles[kRoom];
    // Step 1: the cosine, whether the corner may push (a mask: outside the
    // dead-zone cosines and with a direction), the direction, the stretching.
    // Step 2: the angle. Step 3: the push, and whether it acts (a mask).
    PerCorner cosine, dx, dy, dz, stretching, theta, px, py, pz;
    // The corners' positions as step 1a gathered them, for step 1b: positions
    // do not change during a force pass.
    PerCorner x, y, z;
    long long mayPush[3][kRoom];
    long long pushes[3][kRoom];
};

// Steps 1 and 3 for every triangle of the chunk; step 1 tells whether any
// corner may push. The Avx forms are the same code built for AVX (only where
// the build has it: see avxKernelsUsable).
bool workOutCorners(AngleChunk& c);
void workOutPushes(AngleChunk& c);
bool workOutCornersAvx(AngleChunk& c);
void workOutPushesAvx(AngleChunk& c);
