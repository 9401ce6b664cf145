#pragma once

#include <vector>

#include "lattice.h"

// The engine's link rule (link_rule.h) and explicit Euler step on flat data:
// plain arrays of doubles, one array per component (structure of arrays), one
// set of link constants, no virtual calls and no per-link objects. It gives
// the engine's results bit for bit; the scale benchmarks check that before
// they time either.
struct FlatLinks {
    FlatLinks(const Lattice& lattice, const LatticeLinks& constants, double timeStep);

    // Links, then Euler: position += h * velocity, velocity += h * force / mass.
    void step();

    // Positions and velocities, particle by particle, from the engine's state.
    void setState(const double* in);

    LatticeLinks link;
    double timeStep;
    double time = 0.0;
    std::vector<double> px, py, pz;
    std::vector<double> vx, vy, vz;
    std::vector<double> fx, fy, fz;
    std::vector<double> mass;
    std::vector<unsigned char> linked;
    std::vector<int> first, second;

  private:
    // The link from a to b, and below its minimum length the approach it stops.
    void applyLink(int a, int b);
    void stopApproach(int a, int b, const Vec3& d, double lengthSquared);
    void eulerStep();
};
