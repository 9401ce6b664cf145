#pragma once

// The lanes kernels of angle_run.h, included by the two files that build
// them: angle_run.cpp as it is, angle_run_avx.cpp with AVX. Internal
// linkage, so the two builds stay apart.

#include "math/lanes.h"
#include "particles/angle_run.h"

namespace {

struct LaneVec {
    Lanes x, y, z;
};

LaneVec operator-(const LaneVec& a, const LaneVec& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Lanes dot(const LaneVec& a, const LaneVec& b) {
    return (a.x * b.x + a.y * b.y) + a.z * b.z;
}

// Corner i's position or velocity, of triangles t to t + kLaneCount - 1.
LaneVec cornerLanes(const AngleChunk& c, int t, int i, Vec3 Particle::*of) {
    Particle* const* p = &c.corner[i][t];
    return {lanesFrom([=](int lane) { return (p[lane]->*of).x; }),
            lanesFrom([=](int lane) { return (p[lane]->*of).y; }),
            lanesFrom([=](int lane) { return (p[lane]->*of).z; })};
}

void cornerPositions(const AngleChunk& c, int t, LaneVec p[3]) {
    for (int i = 0; i < 3; ++i) {
        p[i] = cornerLanes(c, t, i, &Particle::position);
    }
}

// Step 1a for triangles t to t + kLaneCount - 1: each corner's cosine (as
// cornerCosine) and whether it may need a push: an angle at all, and not
// certainly inside the dead zone by the cosine alone. Whether any does.
[[gnu::always_inline]] inline bool workOutCosineLanes(AngleChunk& c, int t) {
    const auto deadZone = [&c, t](const double(DeadZoneCosines::*bound)[3], int i) {
        return lanesFrom([=, &c](int lane) { return (c.deadZone[t + lane]->*bound)[i]; });
    };
    LaneVec p[3];
    cornerPositions(c, t, p);
    for (int i = 0; i < 3; ++i) {
        storeLanes(&c.x[i][t], p[i].x);
        storeLanes(&c.y[i][t], p[i].y);
        storeLanes(&c.z[i][t], p[i].z);
    }
    Lanes edgeLength[3];
    for (int i = 0; i < 3; ++i) {
        const LaneVec e = p[(i + 1) % 3] - p[i];
        edgeLength[i] = sqrt(dot(e, e));
    }
    const Lanes zero = splat(0.0);
    const Lanes minusOne = splat(-1.0);
    const Lanes one = splat(1.0);
    LaneMask any = noLane();
    for (int i = 0; i < 3; ++i) {
        const LaneVec e1 = p[(i + 1) % 3] - p[i];
        const LaneVec e2 = p[(i + 2) % 3] - p[i];
        const Lanes lengthProduct = edgeLength[(i + 2) % 3] * edgeLength[i];
        // std::clamp(v, -1, 1), that is v < -1 ? -1 : (1 < v ? 1 : v), NaN
        // kept.
        const Lanes v = dot(e1, e2) / lengthProduct;
        const Lanes cosine = greaterOf(minusOne, lesserOf(one, v));
        const LaneMask inside = both(lessOrEqual(deadZone(&DeadZoneCosines::lowest, i), cosine),
                                     lessOrEqual(cosine, deadZone(&DeadZoneCosines::highest, i)));
        const LaneMask needsPush = butNot(notEqual(lengthProduct, zero), inside);
        any = either(any, needsPush);
        storeLanes(&c.cosine[i][t], cosine);
        storeMask(&c.mayPush[i][t], needsPush);
    }
    return anyLane(any);
}

// Step 1b, for triangles whose corners may need a push: each corner's
// direction toward the midpoint of the opposite edge and how fast its two
// edges stretch. A corner that lies on that midpoint has no direction and
// may not push.
[[gnu::always_inline]] inline void workOutDirectionLanes(AngleChunk& c, int t) {
    LaneVec p[3];
    for (int i = 0; i < 3; ++i) {
        p[i] = {loadLanes(&c.x[i][t]), loadLanes(&c.y[i][t]), loadLanes(&c.z[i][t])};
    }
    LaneVec v[3];
    for (int i = 0; i < 3; ++i) {
        v[i] = cornerLanes(c, t, i, &Particle::velocity);
    }
    const Lanes zero = splat(0.0);
    // x * 0.5 is x / 2 exactly rounded, as x / 2 is: the same bits for every x
    // (the compiler makes the same exchange in the scalar form), and no
    // division for the divider.
    const Lanes half = splat(0.5);
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const int k = (i + 2) % 3;
        const LaneVec e1 = p[j] - p[i];
        const LaneVec e2 = p[k] - p[i];
        const LaneVec e3 = p[j] - p[k];
        const LaneVec towardMidpoint = {e2.x + e3.x * half, e2.y + e3.y * half, e2.z + e3.z * half};
        const Lanes lengthSquared = dot(towardMidpoint, towardMidpoint);
        const Lanes length = sqrt(lengthSquared);
        storeLanes(&c.dx[i][t], towardMidpoint.x / length);
        storeLanes(&c.dy[i][t], towardMidpoint.y / length);
        storeLanes(&c.dz[i][t], towardMidpoint.z / length);
        storeLanes(&c.stretching[i][t], dot(e1, v[j] - v[i]) + dot(e2, v[k] - v[i]));
        storeMask(&c.mayPush[i][t],
                  both(loadMask(&c.mayPush[i][t]), notEqual(lengthSquared, zero)));
    }
}

// Step 3 for triangles t to t + kLaneCount - 1: outside the dead zone the
// push s * direction, with s = -(damping * stretching + stiffness * error).
[[gnu::always_inline]] inline void workOutPushLanes(AngleChunk& c, int t) {
    const auto field = [&c, t](double AngleForce::*f) {
        return lanesFrom([=, &c](int lane) { return c.force[t + lane]->*f; });
    };
    const Lanes damping = field(&AngleForce::damping);
    const Lanes stiffness = field(&AngleForce::stiffness);
    const Lanes tolerance = field(&AngleForce::tolerance);
    for (int i = 0; i < 3; ++i) {
        const Lanes rest =
            lanesFrom([=, &c](int lane) { return c.force[t + lane]->restAngles[i]; });
        const Lanes theta = loadLanes(&c.theta[i][t]);
        const LaneMask inside =
            both(lessOrEqual(rest - tolerance, theta), lessOrEqual(theta, rest + tolerance));
        const Lanes s = -(damping * loadLanes(&c.stretching[i][t]) + stiffness * (theta - rest));
        storeLanes(&c.px[i][t], loadLanes(&c.dx[i][t]) * s);
        storeLanes(&c.py[i][t], loadLanes(&c.dy[i][t]) * s);
        storeLanes(&c.pz[i][t], loadLanes(&c.dz[i][t]) * s);
        storeMask(&c.pushes[i][t], butNot(loadMask(&c.mayPush[i][t]), inside));
    }
}

// Step 1: the cosines of all, then the directions where some corner of the
// lanes may push; two passes, so that each keeps the divider busy.
bool workOutCornersOfChunk(AngleChunk& c) {
    bool needsDirections[AngleChunk::kRoom];
    bool any = false;
    for (int t = 0; t < c.size; t += kLaneCount) {
        needsDirections[t] = workOutCosineLanes(c, t);
        any |= needsDirections[t];
    }
    for (int t = 0; any && t < c.size; t += kLaneCount) {
        if (needsDirections[t]) {
            workOutDirectionLanes(c, t);
        }
    }
    return any;
}

void workOutPushesOfChunk(AngleChunk& c) {
    for (int t = 0; t < c.size; t += kLaneCount) {
        workOutPushLanes(c, t);
    }
}

}  // namespace
