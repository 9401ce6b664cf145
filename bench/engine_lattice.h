#pragma once

#include <memory>
#include <vector>

#include "lattice.h"
#include "particles/link_force.h"
#include "particles/particle_system.h"

// A lattice in the engine: a ParticleSystem with its particles and its links
// as LinkForce objects.
enum class LinkLayout {
    PerLink,   // one LinkForce per link, as the ball is built
    OneForce,  // one LinkForce holding every link as a pair
};

struct EngineLattice {
    EngineLattice(const Lattice& lattice, const LatticeLinks& constants, LinkLayout layout);

    // Back to the lattice's initial positions and velocities.
    void restore() { system->setState(initialState.data()); }

    std::unique_ptr<ParticleSystem> system;
    std::vector<std::unique_ptr<LinkForce>> links;
    std::vector<double> initialState;
};
