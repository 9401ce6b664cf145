#pragma once

#include "particles/link_force.h"

// The batched form of LinkForce::apply, as LinkForce::applyRun uses it: a
// run's links are listed a chunk at a time, worked out in lanes several at
// once (link_run_lanes.h: the arithmetic of apply, operation for operation,
// so lane by lane the same bits), then added to their particles in order.
struct LinkChunk {
    // Long enough to keep the divider busy across several lanes in a row
    // before the adding in order; short enough that a chunk's links, lists
    // and particles stay in L1 when there are many.
    static constexpr int kSize = 16;
    // Past the last link, room for the widest lanes (four) to read on: the
    // spare entries repeat the last link.
    static constexpr int kRoom = kSize + 3;

    int size = 0;
    const LinkForce* link[kRoom];
    Particle* a[kRoom];
    Particle* b[kRoom];
    // Worked out: the link vector and the relative velocity as read, the
    // length, the force, and masks (all bits set, or none): whether the force
    // is added and whether the link is below its minimum length.
    double dx[kRoom], dy[kRoom], dz[kRoom];
    double wx[kRoom], wy[kRoom], wz[kRoom];
    double length[kRoom];
    double fx[kRoom], fy[kRoom], fz[kRoom];
    long long adds[kRoom];
    long long belowMinimum[kRoom];
};

// Works out every link of the chunk, reading the particles as they are now.
// The second form is the same code built for AVX (only where the build has
// it: see avxKernelsUsable).
void workOutLinkChunk(LinkChunk& c);
void workOutLinkChunkAvx(LinkChunk& c);
