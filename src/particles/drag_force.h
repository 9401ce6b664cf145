#pragma once

#include "particles/force.h"

// Linear drag: force -drag * velocity on every particle of the list.
class DragForce : public Force {
  public:
    DragForce(ParticleSystem& system_, double drag_) : Force(system_), drag(drag_) {}

    void apply() override {
        for (Particle* p : particles) {
            p->force -= drag * p->velocity;
        }
    }

    double drag;
};
