#pragma once

// The link rule over lanes for a chunk, included by the two files that build
// it: link_run.cpp as it is, link_run_avx.cpp with AVX. Internal linkage, so
// the two builds stay apart.

#include "particles/link_rule.h"
#include "particles/link_run.h"

namespace {

// Links k to k + kLaneCount - 1: gathered, worked out, stored.
[[gnu::always_inline]] inline void workOutLinkLanes(LinkChunk& c, int k) {
    const auto constant = [&c, k](double LinkForce::*field) {
        return lanesFrom([&c, k, field](int lane) { return c.link[k + lane]->*field; });
    };
    const LinkConstants<Lanes> link{constant(&LinkForce::damping), constant(&LinkForce::stiffness),
                                    constant(&LinkForce::restLength),
                                    constant(&LinkForce::minLength),
                                    constant(&LinkForce::tolerance)};
    const LaneVec3 d = laneVectorsFrom(c.a + k, &Particle::position) -
                       laneVectorsFrom(c.b + k, &Particle::position);
    const LaneVec3 w = laneVectorsFrom(c.a + k, &Particle::velocity) -
                       laneVectorsFrom(c.b + k, &Particle::velocity);
    const LinkEffect<Lanes> effect = linkEffect(link, d, w);

    storeLaneVectors(c.dx + k, c.dy + k, c.dz + k, d);
    storeLaneVectors(c.wx + k, c.wy + k, c.wz + k, w);
    storeLanes(c.length + k, effect.length);
    storeLaneVectors(c.fx + k, c.fy + k, c.fz + k, effect.force);
    storeMask(c.adds + k, effect.adds);
    storeMask(c.stopsApproach + k, effect.stopsApproach);
}

void workOutLinkLanesOfChunk(LinkChunk& c) {
    // With size 5 and four lanes, k takes 0 and 4; the second group covers entry 4 and spares 5 to
    // 7.
    for (int k = 0; k < c.size; k += kLaneCount) {
        workOutLinkLanes(c, k);
    }
}

}  // namespace
