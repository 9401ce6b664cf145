/*
 * Reads the particles of several links at once, works out each link's force without branching and
 * stores the results in the chunk's arrays. The particles are only read here: addInOrder
 * (link_run.cpp) later applies the forces link by link. The spare entries past size must be filled
 * beforehand, since the last group of lanes may reach into them.
 */
#pragma once

// The lanes kernel of link_run.h, included by the two files that build it:
// link_run.cpp as it is, link_run_avx.cpp with AVX. Internal linkage, so
// the two builds stay apart.

#include "math/lanes.h"
#include "particles/link_run.h"

namespace {

// linkEffect (link_run.cpp) for links k to k + kLaneCount - 1.
[[gnu::always_inline]] inline void workOutLinkLanes(LinkChunk& c, int k) {
    const auto position = [k](Particle* const* p, double Vec3::*axis) {
        return lanesFrom([=](int lane) { return p[k + lane]->position.*axis; });
    };
    const auto velocity = [k](Particle* const* p, double Vec3::*axis) {
        return lanesFrom([=](int lane) { return p[k + lane]->velocity.*axis; });
    };
    const auto constant = [&c, k](double LinkForce::*field) {
        return lanesFrom([&c, k, field](int lane) { return c.link[k + lane]->*field; });
    };
    const Lanes dx = position(c.a, &Vec3::x) - position(c.b, &Vec3::x);
    const Lanes dy = position(c.a, &Vec3::y) - position(c.b, &Vec3::y);
    const Lanes dz = position(c.a, &Vec3::z) - position(c.b, &Vec3::z);
    const Lanes wx = velocity(c.a, &Vec3::x) - velocity(c.b, &Vec3::x);
    const Lanes wy = velocity(c.a, &Vec3::y) - velocity(c.b, &Vec3::y);
    const Lanes wz = velocity(c.a, &Vec3::z) - velocity(c.b, &Vec3::z);
    const Lanes restLength = constant(&LinkForce::restLength);
    const Lanes tolerance = constant(&LinkForce::tolerance);
    const Lanes minLength = constant(&LinkForce::minLength);
    const Lanes zero = splat(0.0);

    // Coincident particles give length 0 and NaN quotients below; addInOrder skips such a link by
    // its stored length before using the force.
    const Lanes length = sqrt((dx * dx + dy * dy) + dz * dz);
    const Lanes s = (length - restLength) * constant(&LinkForce::stiffness) +
                    (((wx * dx + wy * dy) + wz * dz) / length) * constant(&LinkForce::damping);
    // Strict comparisons keep both bounds in the dead zone: with restLength 10 and tolerance 1,
    // lengths 9 and 11 give zero force.
    const LaneMask acts =
        either(lessThan(length, restLength - tolerance), lessThan(restLength + tolerance, length));
    const Lanes fx = select(acts, (dx / length) * s, zero);
    const Lanes fy = select(acts, (dy / length) * s, zero);
    const Lanes fz = select(acts, (dz / length) * s, zero);
    const LaneMask adds =
        either(lessOrEqual(minLength, length), lessThan((fx * dx + fy * dy) + fz * dz, zero));

    storeLanes(c.dx + k, dx);
    storeLanes(c.dy + k, dy);
    storeLanes(c.dz + k, dz);
    // Kept so that addInOrder can tell, bit for bit, whether an earlier link has changed this
    // relative velocity.
    storeLanes(c.wx + k, wx);
    storeLanes(c.wy + k, wy);
    storeLanes(c.wz + k, wz);
    storeLanes(c.length + k, length);
    storeLanes(c.fx + k, fx);
    storeLanes(c.fy + k, fy);
    storeLanes(c.fz + k, fz);
    storeMask(c.adds + k, adds);
    storeMask(c.belowMinimum + k, lessThan(length, minLength));
}

void workOutLinkLanesOfChunk(LinkChunk& c) {
    // With size 5 and four lanes, k takes 0 and 4; the second group covers entry 4 and spares 5 to
    // 7.
    for (int k = 0; k < c.size; k += kLaneCount) {
        workOutLinkLanes(c, k);
    }
}

}  // namespace
