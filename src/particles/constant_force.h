/*
 * Adds mass times one fixed acceleration to each listed particle's force accumulator, so light and
 * heavy particles speed up alike.
 */
#pragma once

#include "particles/force.h"

// Uniform acceleration given at construction.
class ConstantForce : public Force {
  public:
    ConstantForce(ParticleSystem& system_, Vec3 acceleration_)
        : Force(system_), acceleration(acceleration_) {}

    void apply() override {
        for (Particle* p : particles) {
            p->force += p->mass * acceleration;
        }
    }

    Vec3 acceleration;
};
