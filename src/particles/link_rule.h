#pragma once

#include "math/lane_vec3.h"
#include "particles/link_force.h"

// The link rule, written once over a number type Real: double for one link
// (LinkForce::apply), Lanes for several side by side (the runs, link_run.h).
// docs/physics.md gives it in formulas.

namespace {

template <class Real>
struct LinkConstants {
    Real damping;
    Real stiffness;
    Real restLength;
    Real minLength;
    Real tolerance;
};

inline LinkConstants<double> constantsOf(const LinkForce& link) {
    return {link.damping, link.stiffness, link.restLength, link.minLength, link.tolerance};
}

// What a link does to its two particles A and B: the force F that A loses and
// B gains, whether F is added, and whether the link, below its minimum
// length, stops the particles' approach.
template <class Real>
struct LinkEffect {
    Vec3Of<Real> force;
    MaskOf<Real> adds;
    MaskOf<Real> stopsApproach;
    Real length;
};

// For the link vector d = A.position - B.position (from B to A) and the
// relative velocity w = A.velocity - B.velocity.
template <class Real>
LinkEffect<Real> linkEffect(const LinkConstants<Real>& link, const Vec3Of<Real>& d,
                            const Vec3Of<Real>& w) {
    const Real length = squareRoot(dot(d, d));
    // Coincident particles give the link no direction: it does nothing.
    const MaskOf<Real> hasDirection = length != 0.0;
    // s > 0 pulls the two together, s < 0 pushes them apart.
    const Real s =
        (length - link.restLength) * link.stiffness + (dot(w, d) / length) * link.damping;
    // Inside the dead zone, both bounds included, the force is zero, and it is
    // still added.
    const MaskOf<Real> acts =
        (length < link.restLength - link.tolerance) | (length > link.restLength + link.tolerance);
    // Built member by member: GCC 12 copies a braced lanes aggregate through
    // memory, piece by piece.
    LinkEffect<Real> e;
    e.length = length;
    e.force = select(acts, s * (d / length), Vec3Of<Real>{});
    // Below the minimum length only a push acts, and the approach is stopped.
    e.adds = hasDirection & ((length >= link.minLength) | (dot(e.force, d) < 0.0));
    e.stopsApproach = hasDirection & (length < link.minLength);
    return e;
}

// Adds a link's effect to its particles, d as linkEffect took it. True if a
// velocity changed.
inline bool applyLinkEffect(Particle& a, Particle& b, const Vec3& d,
                            const LinkEffect<double>& effect) {
    if (effect.adds) {
        a.force -= effect.force;
        b.force += effect.force;
    }
    return effect.stopsApproach && stopApproach(a, b, d, effect.length * effect.length);
}

}  // namespace
