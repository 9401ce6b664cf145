#pragma once

#include "particles/link_force.h"

// How LinkForce::applyRun batches a run's links: a chunk at a time they are
// gathered into lanes, worked out by the link rule (link_rule.h) several at
// once, and then added to their particles in list order.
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
    // The rule's inputs as read, the link vector d and the relative velocity
    // w, and its effect: the length, the force, and masks (all bits set, or
    // none) for whether the force is added and whether the approach is stopped.
    double dx[kRoom], dy[kRoom], dz[kRoom];
    double wx[kRoom], wy[kRoom], wz[kRoom];
    double length[kRoom];
    double fx[kRoom], fy[kRoom], fz[kRoom];
    long long adds[kRoom];
    long long stopsApproach[kRoom];
};

// Works out every link of the chunk, reading the particles as they are now.
// The second form is the same code built for AVX (only where the build has
// it: see avxKernelsUsable).
void workOutLinkChunk(LinkChunk& c);
void workOutLinkChunkAvx(LinkChunk& c);
