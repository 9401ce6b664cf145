#include "particles/angle_run.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "math/cpu_support.h"
#include "particles/angle_run_lanes.h"

namespace {

// A dead zone is given cosine bounds only when it lies well away from 0 and
// from the fold, where the bounds below are sound.
constexpr double kLowestBoundedAngle = 0.01;
constexpr double kHighestBoundedAngle = 3.0;
// How far the cosine bounds are pulled into the dead zone: the arc cosine
// changes by at least as much, which is millions of times the rounding of
// cos and acos, so a cosine within the bounds gives an angle that the exact
// test finds inside the dead zone, bit for bit the same decision.
constexpr double kCosineMargin = 1e-9;

void deriveDeadZoneCosines(DeadZoneCosines& zone, const Vec3& restAngles, double tolerance) {
    zone.restAngles = restAngles;
    zone.tolerance = tolerance;
    for (int i = 0; i < 3; ++i) {
        const double narrowest = restAngles[i] - tolerance;
        const double widest = restAngles[i] + tolerance;
        if (narrowest > kLowestBoundedAngle && widest < kHighestBoundedAngle) {
            // The cosine falls as the angle grows.
            zone.lowest[i] = std::cos(widest) + kCosineMargin;
            zone.highest[i] = std::cos(narrowest) - kCosineMargin;
        } else {
            zone.lowest[i] = std::numeric_limits<double>::infinity();
            zone.highest[i] = -std::numeric_limits<double>::infinity();
        }
    }
}

// Derives them again if the rest angles or the tolerance have changed.
void keepDeadZoneCosines(DeadZoneCosines& zone, const Vec3& restAngles, double tolerance) {
    if (!(zone.restAngles.x == restAngles.x && zone.restAngles.y == restAngles.y &&
          zone.restAngles.z == restAngles.z && zone.tolerance == tolerance)) {
        deriveDeadZoneCosines(zone, restAngles, tolerance);
    }
}

// Step 2: the angle of every corner that may push. The arc cosine is a
// function of the cosine's bits alone, so a corner whose cosine has not
// changed since its last angle keeps that angle. A corner that may not push
// gets its rest angle: inside its dead zone, as the measured angle is.
void measureAngles(AngleChunk& c) {
    for (int t = 0; t < c.size; ++t) {
        KeptAngles& kept = *c.keptAngles[t];
        for (int i = 0; i < 3; ++i) {
            if (c.mayPush[i][t] == 0) {
                c.theta[i][t] = c.force[t]->restAngles[i];
                continue;
            }
            const double cosine = c.cosine[i][t];
            if (std::bit_cast<std::uint64_t>(cosine) !=
                std::bit_cast<std::uint64_t>(kept.cosine[i])) {
                kept.cosine[i] = cosine;
                kept.theta[i] = cornerAngle(cosine);
            }
            c.theta[i][t] = kept.theta[i];
        }
    }
    for (int t = c.size; t < c.size + 3; ++t) {
        for (int i = 0; i < 3; ++i) {
            c.theta[i][t] = c.theta[i][c.size - 1];
        }
    }
}

// Step 4.
void addPushes(const AngleChunk& c) {
    for (int t = 0; t < c.size; ++t) {
        for (int i = 0; i < 3; ++i) {
            if (c.pushes[i][t] != 0) {
                c.corner[i][t]->force += Vec3(c.px[i][t], c.py[i][t], c.pz[i][t]);
            }
        }
    }
}

void flush(AngleChunk& c) {
    if (c.size == 0) {
        return;
    }
    for (int t = c.size; t < c.size + 3; ++t) {
        c.force[t] = c.force[c.size - 1];
        c.deadZone[t] = c.deadZone[c.size - 1];
        for (int i = 0; i < 3; ++i) {
            c.corner[i][t] = c.corner[i][c.size - 1];
        }
    }
    const bool avx = avxKernelsUsable();
    if (avx ? workOutCornersAvx(c) : workOutCorners(c)) {
        measureAngles(c);
        avx ? workOutPushesAvx(c) : workOutPushes(c);
        addPushes(c);
    }
    c.size = 0;
}

}  // namespace

bool workOutCorners(AngleChunk& c) {
    return workOutCornersOfChunk(c);
}

void workOutPushes(AngleChunk& c) {
    workOutPushesOfChunk(c);
}

#if !defined(ZORBEL_AVX_KERNELS)
// Never called: avxKernelsUsable() is false in a build without the AVX forms.
bool workOutCornersAvx(AngleChunk& c) {
    return workOutCorners(c);
}
void workOutPushesAvx(AngleChunk& c) {
    workOutPushes(c);
}
#endif

int AngleForce::applyRun(Force* const* forces, int count) {
    AngleChunk c;
    int n = 0;
    for (; n < count && forces[n]->runApplier == &applyRun; ++n) {
        if (!forces[n]->enabled) {
            continue;
        }
        auto& force = static_cast<AngleForce&>(*forces[n]);
        if (force.particles.size() < 3) {
            continue;  // no triangle: the force does nothing
        }
        keepDeadZoneCosines(force.deadZone_, force.restAngles, force.tolerance);
        const int t = c.size++;
        c.force[t] = &force;
        c.deadZone[t] = &force.deadZone_;
        c.keptAngles[t] = &force.keptAngles_;
        for (int i = 0; i < 3; ++i) {
            c.corner[i][t] = force.particles[i];
        }
        if (c.size == AngleChunk::kSize) {
            flush(c);
        }
    }
    flush(c);
    return n;
}
