#pragma once

#include "particles/force.h"

// Uniform acceleration (0, -9.8, 0) unless changed: every particle gets the
// same acceleration whatever its mass.
class GravityForce : public Force {
  public:
    explicit GravityForce(ParticleSystem& system_) : Force(system_) {}

    void apply() override {
        for (Particle* p : particles) {
            p->force += p->mass * gravity;
        }
    }

    Vec3 gravity{0.0, -9.8, 0.0};
};
