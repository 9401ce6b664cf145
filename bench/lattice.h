#pragma once

#include <cstdint>
#include <vector>

#include "math/vec3.h"
#include "particles/index_pair.h"

// Link constants shared by every link of a lattice: those of the ball's body
// links.
struct LatticeLinks {
    double damping = 0.25;
    double stiffness = 0.6;
    double restLength = 1.0;
    double minLength = 0.5;
    double tolerance = 0.001;
};

// Short enough for explicit Euler with these links to stay stable.
constexpr double kLatticeStep = 0.01;

// nx * ny * nz particles of mass 1 at unit spacing, each joined to its +x, +y
// and +z neighbour: about 3N links, which reach 1, nx and nx * ny places away
// in the particle order. Three in four particles are jittered in position and
// velocity, so most links start away from their rest length and a few below
// their minimum length, while a link between two unjittered neighbours lies
// exactly at its rest length, inside the dead zone.
struct Lattice {
    int nx = 0;
    int ny = 0;
    int nz = 0;
    std::vector<Vec3> positions;
    std::vector<Vec3> velocities;
    std::vector<IndexPair> links;  // particle indices

    int particleCount() const { return nx * ny * nz; }
    int linkCount() const { return static_cast<int>(links.size()); }
};

// A box of about n particles, as near a cube as the factors of n allow.
Lattice makeLattice(int n, std::uint64_t seed);

// The three branches of the link rule that the lattice's initial state takes,
// counted by link.
struct LinkBranches {
    int deadZone = 0;
    int belowMinimum = 0;
    int acting = 0;  // outside the dead zone, at or above the minimum length
};
LinkBranches countBranches(const Lattice& lattice, const LatticeLinks& c);
