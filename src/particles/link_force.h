#pragma once

#include <vector>

#include "particles/force.h"
#include "particles/index_pair.h"

// Damped elastic link between pairs of particles of this force's own list
// (the rule: link_rule.h).
//
// Around restLength lies a dead zone (both bounds included) in which the link
// does nothing at all. Below minLength it may only push, and it removes the
// part of each particle's velocity that carries it toward the other, so that
// particles cannot pass through each other.
//
// Explicit Euler is stable for such a link only for steps up to about
// damping / stiffness; without damping it gains energy at any step size.
//
// Links that follow each other in the force list are applied as one run (see
// applyRun), which is why the kind is final: a subclass would be run as a
// plain LinkForce.
class LinkForce final : public Force {
  public:
    LinkForce(ParticleSystem& system_, double damping_, double stiffness_, double restLength_,
              double minLength_, double tolerance_)
        : Force(system_),
          damping(damping_),
          stiffness(stiffness_),
          restLength(restLength_),
          minLength(minLength_),
          tolerance(tolerance_) {
        runApplier = &applyRun;
    }

    // No range test, no test for duplicates.
    void addPair(int first, int second) { pairs.push_back({first, second}); }

    void apply() override;

    // The links of every enabled force of the run, in list order, worked out
    // by the same rule as apply() several at a time, then added in order: the
    // results of apply() on each in turn (link_run.cpp).
    static int applyRun(Force* const* forces, int count);

    double damping;
    double stiffness;
    double restLength;
    double minLength;
    double tolerance;
    std::vector<IndexPair> pairs;
};

// Below the minimum length each particle loses the part of its velocity along
// d (from b to a) that carries it toward the other particle. True if either
// velocity changed.
bool stopApproach(Particle& a, Particle& b, const Vec3& d, double lengthSquared);
