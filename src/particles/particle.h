#pragma once

#include "math/vec3.h"

// One point mass. Created only by ParticleSystem::addParticle and never moved
// afterwards: forces hold its address for the life of the system.
struct Particle {
    double mass = 1.0;
    int tag = 0;  // carried for the caller, never interpreted
    Vec3 position;
    Vec3 velocity;
    Vec3 force;              // accumulator: cleared at the start of every derivative evaluation
    double radius = 0.0;     // contact distance, read only by collidePlane
    double userValue = 0.0;  // carried for the caller, never interpreted
    bool linked = false;     // set by every link that evaluates this particle; nothing reads it
};
