#include "particles/angle_force.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "math/arc_cosine.h"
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

}  // namespace

double cornerCosine(const Vec3& e1, const Vec3& e2, double lengthProduct) {
    return std::clamp(dot(e1, e2) / lengthProduct, -1.0, 1.0);
}

double cornerAngle(const Vec3& e1, const Vec3& e2, double lengthProduct) {
    return foldAngle(arcCosine(cornerCosine(e1, e2, lengthProduct)));
}

void AngleForce::deriveDeadZoneCosines() {
    deadZone_.restAngles = restAngles;
    deadZone_.tolerance = tolerance;
    for (int i = 0; i < 3; ++i) {
        const double narrowest = restAngles[i] - tolerance;
        const double widest = restAngles[i] + tolerance;
        if (narrowest > kLowestBoundedAngle && widest < kHighestBoundedAngle) {
            // The cosine falls as the angle grows.
            deadZone_.lowest[i] = std::cos(widest) + kCosineMargin;
            deadZone_.highest[i] = std::cos(narrowest) - kCosineMargin;
        } else {
            deadZone_.lowest[i] = std::numeric_limits<double>::infinity();
            deadZone_.highest[i] = -std::numeric_limits<double>::infinity();
        }
    }
}

void AngleForce::keepDeadZoneCosines() {
    if (!(deadZone_.restAngles.x == restAngles.x && deadZone_.restAngles.y == restAngles.y &&
          deadZone_.restAngles.z == restAngles.z && deadZone_.tolerance == tolerance)) {
        deriveDeadZoneCosines();
    }
}

void AngleForce::apply() {
    keepDeadZoneCosines();
    // Edge i runs from corner i to corner i + 1 and meets both; its length,
    // the same bits whichever way round it is measured, is taken once.
    double edgeLength[3];
    for (int i = 0; i < 3; ++i) {
        edgeLength[i] = (particles[(i + 1) % 3]->position - particles[i]->position).length();
    }

    // First, for all three corners, everything but the angle itself; then the
    // angles and the pushes, in corner order. The divisions and square roots
    // are then under way before the first arc cosine is called, and since the
    // corners only read positions and velocities the results are the same.
    double cosine[3];
    Vec3 direction[3];
    double stretching[3];  // how fast the corner's two edges lengthen
    bool mayPush[3];
    for (int i = 0; i < 3; ++i) {
        const Particle& pi = *particles[i];
        const Particle& pj = *particles[(i + 1) % 3];
        const Particle& pk = *particles[(i + 2) % 3];

        mayPush[i] = false;
        const Vec3 e1 = pj.position - pi.position;
        const Vec3 e2 = pk.position - pi.position;
        const double lengthProduct = edgeLength[(i + 2) % 3] * edgeLength[i];
        // A corner with a zero-length edge has no angle.
        if (lengthProduct == 0.0) {
            continue;
        }
        cosine[i] = cornerCosine(e1, e2, lengthProduct);
        if (deadZone_.lowest[i] <= cosine[i] && cosine[i] <= deadZone_.highest[i]) {
            continue;  // certainly inside the dead zone; no need for the angle
        }

        const Vec3 e3 = pj.position - pk.position;
        const Vec3 towardMidpoint = e2 + e3 / 2.0;
        // A corner lying on the midpoint of its opposite edge has no direction.
        if (towardMidpoint.lengthSquared() == 0.0) {
            continue;
        }
        direction[i] = towardMidpoint.normalized();
        const Vec3 dv1 = pj.velocity - pi.velocity;
        const Vec3 dv2 = pk.velocity - pi.velocity;
        stretching[i] = dot(e1, dv1) + dot(e2, dv2);
        mayPush[i] = true;
    }

    for (int i = 0; i < 3; ++i) {
        if (!mayPush[i]) {
            continue;
        }
        const double theta = foldAngle(arcCosine(cosine[i]));
        if (restAngles[i] - tolerance <= theta && theta <= restAngles[i] + tolerance) {
            continue;
        }
        const double s = -(damping * stretching[i] + stiffness * (theta - restAngles[i]));
        particles[i]->force += s * direction[i];
    }
}

namespace {

// Step 2: the angle of every corner that may push. The arc cosine is a
// function of the cosine's bits alone, so a corner whose cosine has not
// changed since its last angle keeps that angle.
void measureAngles(AngleChunk& c) {
    for (int t = 0; t < c.size; ++t) {
        AngleForce::KeptAngles& kept = *c.keptAngles[t];
        for (int i = 0; i < 3; ++i) {
            if (c.mayPush[i][t] == 0) {
                c.theta[i][t] = 0.0;
                continue;
            }
            const double cosine = c.cosine[i][t];
            if (std::bit_cast<std::uint64_t>(cosine) !=
                std::bit_cast<std::uint64_t>(kept.cosine[i])) {
                kept.cosine[i] = cosine;
                kept.theta[i] = foldAngle(arcCosine(cosine));
            }
            c.theta[i][t] = kept.theta[i];
        }
    }
    for (int t = c.size; t < c.size + 3; ++t) {
        for (int i = 0; i < 3; ++i) {
            c.theta[i][t] = 0.0;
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
            // Not a triangle: applied on its own, in its place in the order.
            flush(c);
            force.apply();
            continue;
        }
        force.keepDeadZoneCosines();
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
