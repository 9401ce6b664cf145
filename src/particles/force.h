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

    // Applies forces run[0] .. run[count - 1], neighbours in the force list,
    // all of one kind, skipping the disabled ones: the same results, bit for
    // bit, as calling apply() of each enabled one in list order.
    using RunApplier = void (*)(Force* const* run, int count);

    std::vector<Particle*> particles;
    ParticleSystem& system;
    int particleCount = 0;
    bool enabled = true;  // ParticleSystem::applyForces skips a disabled force entirely
    // Set by a kind that batches the arithmetic of its forces: the system hands
    // every run of neighbours with the same applier to it at once. Null: each
    // force is applied on its own.
    RunApplier runApplier = nullptr;
};
