#pragma once

// The angle rule over lanes for a chunk (steps 1 and 3 of angle_run.h),
// included by the two files that build it: angle_run.cpp as it is,
// angle_run_avx.cpp with AVX. Internal linkage, so the two builds stay apart.

#include "particles/angle_rule.h"
#include "particles/angle_run.h"

namespace {

// Step 1 for triangles t to t + kLaneCount - 1. Whether any corner may push.
[[gnu::always_inline]] inline bool workOutCornerLanes(AngleChunk& c, int t) {
    LaneVec3 p[3];
    for (int i = 0; i < 3; ++i) {
        p[i] = laneVectorsFrom(&c.corner[i][t], &Particle::position);
        storeLaneVectors(&c.x[i][t], &c.y[i][t], &c.z[i][t], p[i]);
    }
    const CornerCosines<Lanes> cosines = cornerCosines<Lanes>(p);
    LaneMask any;
    for (int i = 0; i < 3; ++i) {
        const auto bound = [&c, t, i](const double(DeadZoneCosines::*b)[3]) {
            return lanesFrom([=, &c](int lane) { return (c.deadZone[t + lane]->*b)[i]; });
        };
        const Lanes cosine = cosines.cosine[i];
        const LaneMask inside = (bound(&DeadZoneCosines::lowest) <= cosine) &
                                (cosine <= bound(&DeadZoneCosines::highest));
        const LaneMask mayPush = cosines.hasAngle[i] & !inside;
        any = any | mayPush;
        storeLanes(&c.cosine[i][t], cosine);
        storeMask(&c.hasAngle[i][t], cosines.hasAngle[i]);
        storeMask(&c.mayPush[i][t], mayPush);
    }
    return anyLane(any);
}

// Step 3 for triangles t to t + kLaneCount - 1.
[[gnu::always_inline]] inline void workOutPushLanes(AngleChunk& c, int t) {
    const auto field = [&c, t](double AngleForce::*f) {
        return lanesFrom([=, &c](int lane) { return c.force[t + lane]->*f; });
    };
    LaneVec3 p[3];
    LaneVec3 v[3];
    for (int i = 0; i < 3; ++i) {
        p[i] = loadLaneVectors(&c.x[i][t], &c.y[i][t], &c.z[i][t]);
        v[i] = laneVectorsFrom(&c.corner[i][t], &Particle::velocity);
    }
    const Lanes damping = field(&AngleForce::damping);
    const Lanes stiffness = field(&AngleForce::stiffness);
    const Lanes tolerance = field(&AngleForce::tolerance);
    // Unrolled, so that each corner's edges come from registers, not memory.
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
        const Lanes rest =
            lanesFrom([=, &c](int lane) { return c.force[t + lane]->restAngles[i]; });
        const CornerPush<Lanes> push =
            cornerPush(AngleConstants<Lanes>{damping, stiffness, rest, tolerance}, i, p, v,
                       loadLanes(&c.theta[i][t]), loadMask(&c.hasAngle[i][t]));
        storeLaneVectors(&c.px[i][t], &c.py[i][t], &c.pz[i][t], push.force);
        storeMask(&c.pushes[i][t], push.acts);
    }
}

bool workOutCornersOfChunk(AngleChunk& c) {
    bool any = false;
    for (int t = 0; t < c.size; t += kLaneCount) {
        c.anyMayPush[t] = workOutCornerLanes(c, t);
        any |= c.anyMayPush[t];
    }
    return any;
}

void workOutPushesOfChunk(AngleChunk& c) {
    for (int t = 0; t < c.size; t += kLaneCount) {
        if (c.anyMayPush[t]) {
            workOutPushLanes(c, t);
        } else {
            for (int i = 0; i < 3; ++i) {
                storeMask(&c.pushes[i][t], LaneMask{});
            }
        }
    }
}

}  // namespace
