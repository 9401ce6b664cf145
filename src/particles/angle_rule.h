#pragma once

#include "math/lane_vec3.h"
#include "particles/angle_force.h"

// The angle rule, written once over a number type Real: double for one
// triangle (AngleForce::apply), Lanes for several side by side (the runs,
// angle_run.h). It goes in two steps, with the arc cosine between them:
// cornerCosines, then for each corner θ = cornerAngle(cosine), then
// cornerPush. docs/physics.md gives it in formulas.

namespace {

// For corner i of a triangle, j and k are the next two corners.
constexpr int nextCorner(int i) {
    return (i + 1) % 3;
}
constexpr int cornerAfterNext(int i) {
    return (i + 2) % 3;
}

template <class Real>
struct CornerCosines {
    // clamp(e1·e2 / (|e2| |e1|), -1, 1) for corner i, so that rounding on a
    // nearly straight corner cannot make the arc cosine give NaN.
    Real cosine[3];
    // A corner with a zero-length edge has no angle.
    MaskOf<Real> hasAngle[3];
};

// Of the triangle with corners p[0], p[1], p[2]; e1 = p[j] - p[i] and
// e2 = p[k] - p[i] are corner i's edges. Each edge's length is worked out
// once: it is |e1| of one corner and |e2| of the next (the same bits, as
// p[i] - p[k] is -(p[k] - p[i]) exactly).
template <class Real>
CornerCosines<Real> cornerCosines(const Vec3Of<Real> (&p)[3]) {
    Real edgeLength[3];  // edge i runs from corner i to corner j
    for (int i = 0; i < 3; ++i) {
        const Vec3Of<Real> edge = p[nextCorner(i)] - p[i];
        edgeLength[i] = squareRoot(dot(edge, edge));
    }
    CornerCosines<Real> c;
    for (int i = 0; i < 3; ++i) {
        const Vec3Of<Real> e1 = p[nextCorner(i)] - p[i];
        const Vec3Of<Real> e2 = p[cornerAfterNext(i)] - p[i];
        const Real lengthProduct = edgeLength[cornerAfterNext(i)] * edgeLength[i];
        c.hasAngle[i] = lengthProduct != 0.0;
        c.cosine[i] = clamp(dot(e1, e2) / lengthProduct, -1.0, 1.0);
    }
    return c;
}

template <class Real>
struct AngleConstants {
    Real damping;
    Real stiffness;
    Real restAngle;  // of this corner
    Real tolerance;
};

inline AngleConstants<double> constantsOf(const AngleForce& angle, int corner) {
    return {angle.damping, angle.stiffness, angle.restAngles[corner], angle.tolerance};
}

template <class Real>
struct CornerPush {
    Vec3Of<Real> force;
    MaskOf<Real> acts;  // whether the force is added to corner i
};

// Corner i at the angle theta (radians, folded), with velocities v[0..2]:
// outside its dead zone it is pushed along the line to the midpoint of the
// opposite edge, away from it when too wide and toward it when too narrow.
template <class Real>
CornerPush<Real> cornerPush(const AngleConstants<Real>& angle, int i, const Vec3Of<Real> (&p)[3],
                            const Vec3Of<Real> (&v)[3], Real theta, MaskOf<Real> hasAngle) {
    const int j = nextCorner(i);
    const int k = cornerAfterNext(i);
    // Both bounds belong to the dead zone.
    const MaskOf<Real> inside =
        (angle.restAngle - angle.tolerance <= theta) & (theta <= angle.restAngle + angle.tolerance);
    const Vec3Of<Real> e1 = p[j] - p[i];
    const Vec3Of<Real> e2 = p[k] - p[i];
    const Vec3Of<Real> e3 = p[j] - p[k];
    const Vec3Of<Real> towardMidpoint = e2 + e3 / 2.0;
    const Real lengthSquared = dot(towardMidpoint, towardMidpoint);
    // A corner lying on the midpoint of its opposite edge has no direction.
    const MaskOf<Real> hasDirection = lengthSquared != 0.0;
    const Vec3Of<Real> direction = towardMidpoint / squareRoot(lengthSquared);
    // How fast the corner's two edges lengthen.
    const Real stretching = dot(e1, v[j] - v[i]) + dot(e2, v[k] - v[i]);
    const Real s = -(angle.damping * stretching + angle.stiffness * (theta - angle.restAngle));
    // Built member by member: GCC 12 copies a braced lanes aggregate through
    // memory, piece by piece.
    CornerPush<Real> push;
    push.force = s * direction;
    push.acts = hasAngle & !inside & hasDirection;
    return push;
}

}  // namespace
