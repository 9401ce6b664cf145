#pragma once

#include <vector>

#include "particles/particle.h"

class ParticleSystem;

// Base of every force kind. A force refers to its particles (it does not own
// them) and adds its share to their accumulators in apply(); the solver knows
// nothing about what a force does.
class Force {
  public:
    explicit Force(ParticleSystem& system_) : system(system_) {}
    virtual ~Force() = default;
    Force(const Force&) = delete;
    Force& operator=(const Force&) = delete;

    // No test for duplicates: a particle added twice gets the contribution twice.
    void addParticle(Particle& p) {
        particles.push_back(&p);
        ++particleCount;
    }

    virtual void apply() {}

    // Applies the forces at the front of forces[0] .. forces[count - 1] that
    // have this same applier (at least forces[0]), skipping the disabled ones:
    // the same results, bit for bit, as calling apply() of each enabled one in
    // list order. Returns how many it went through. It finds the end of its
    // run as it goes, so each force is looked at once, while it is worked on.
    using RunApplier = int (*)(Force* const* forces, int count);

    std::vector<Particle*> particles;
    ParticleSystem& system;
    int particleCount = 0;
    bool enabled = true;  // ParticleSystem::applyForces skips a disabled force entirely
    // Set by a kind that batches the arithmetic of its forces: the system hands
    // it the list from the first force of a run of neighbours of that kind.
    // Null: each force is applied on its own.
    RunApplier runApplier = nullptr;
};
