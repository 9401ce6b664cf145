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

    std::vector<Particle*> particles;
    ParticleSystem& system;
    int particleCount = 0;
    bool enabled = true;  // ParticleSystem::applyForces skips a disabled force entirely
};
