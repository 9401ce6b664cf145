#pragma once

#include "particles/angle_force.h"

// How AngleForce::applyRun batches a run's triangles: a chunk at a time they
// are gathered into lanes and go through the angle rule (angle_rule.h) in its
// steps, several triangles at once:
//   1. in lanes, every corner's cosine, and whether it may push: it has an
//      angle, and its cosine alone does not show it inside its dead zone;
//   2. one at a time, the angle of each corner that may push (the arc cosine,
//      unless the cosine is the one of the corner's last angle); a corner
//      that may not is given its rest angle, which the rule finds inside the
//      dead zone, as it would the measured one;
//   3. in lanes again, the pushes, for the triangles with a corner that may
//      push (for the others the rule gives none);
//   4. the pushes added to the corners' accumulators, in list and corner
//      order.
struct AngleChunk {
    static constexpr int kSize = 32;
    // Past the last triangle, room for the widest lanes (four) to read on:
    // the spare entries repeat the last triangle.
    static constexpr int kRoom = kSize + 3;
    using PerCorner = double[3][kRoom];  // [corner][triangle]
    using MaskPerCorner = long long[3][kRoom];

    int size = 0;
    AngleForce* force[kRoom];
    Particle* corner[3][kRoom];
    const DeadZoneCosines* deadZone[kRoom];
    KeptAngles* keptAngles[kRoom];
    // Step 1: the corners' positions as read (positions do not change during
    // a force pass), the cosines and masks (all bits set, or none).
    PerCorner x, y, z;
    PerCorner cosine;
    MaskPerCorner hasAngle, mayPush;
    bool anyMayPush[kRoom];  // at the first triangle of each group of lanes
    // Step 2: the angle.
    PerCorner theta;
    // Step 3: the push, and whether it acts.
    PerCorner px, py, pz;
    MaskPerCorner pushes;
};

// Steps 1 and 3 for every triangle of the chunk; step 1 tells whether any
// corner may push. The Avx forms are the same code built for AVX (only where
// the build has it: see avxKernelsUsable).
bool workOutCorners(AngleChunk& c);
void workOutPushes(AngleChunk& c);
bool workOutCornersAvx(AngleChunk& c);
void workOutPushesAvx(AngleChunk& c);
