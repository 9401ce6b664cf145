/*
 * Builds the particle box the scale benchmarks step, and sorts its links by the branch of the link
 * rule they start in. Everything random comes from one generator seeded by the caller, so the same
 * size and seed give the same lattice.
 */
#include "lattice.h"

#include <cmath>

#include "split_mix.h"

namespace {

constexpr double kJitter = 0.3;  // largest offset of a coordinate from the grid
constexpr double kSpeed = 0.5;   // largest initial speed per component

// Shifting a 64-bit draw right by 11 leaves 53 bits, which a double holds exactly; times 2^-52
// that is [0, 2), and less 1 it is [-1, 1).
struct Random : SplitMix {
    // Uniform in [-1, 1).
    double symmetric() { return static_cast<double>(next() >> 11) * 0x1.0p-52 - 1.0; }
    // Separate statements fix the order of the draws as x, y, z.
    Vec3 vector(double scale) {
        const double x = symmetric() * scale;
        const double y = symmetric() * scale;
        const double z = symmetric() * scale;
        return {x, y, z};
    }
};

struct Box {
    int nx, ny, nz;
};

// The sizes the benchmarks use, and a cube for anything else.
Box boxFor(int n) {
    switch (n) {
        case 100:
            return {4, 5, 5};
        case 1000:
            return {10, 10, 10};
        case 10000:
            return {20, 20, 25};
        case 100000:
            return {40, 50, 50};
    }
    // The count can differ from n: 30 gives a side of 3 and 27 particles.
    const int side = static_cast<int>(std::lround(std::cbrt(n)));
    return {side, side, side};
}

}  // namespace

Lattice makeLattice(int n, std::uint64_t seed) {
    const Box box = boxFor(n);
    Lattice lattice;
    lattice.nx = box.nx;
    lattice.ny = box.ny;
    lattice.nz = box.nz;
    Random random{{seed}};
    // Must match the order of the pushes below, x fastest: in a 10x10x10 box (1, 2, 3) is (3 * 10
    // + 2) * 10 + 1 = 321.
    const auto index = [&](int x, int y, int z) { return (z * box.ny + y) * box.nx + x; };
    for (int z = 0; z < box.nz; ++z) {
        for (int y = 0; y < box.ny; ++y) {
            for (int x = 0; x < box.nx; ++x) {
                // A particle left on the grid takes one draw, a jittered one seven, so a draw
                // added here changes all particles after it.
                const bool jittered = random.next() % 4 != 0;
                const Vec3 grid(x, y, z);
                lattice.positions.push_back(jittered ? grid + random.vector(kJitter) : grid);
                lattice.velocities.push_back(jittered ? random.vector(kSpeed) : Vec3{});
            }
        }
    }
    for (int z = 0; z < box.nz; ++z) {
        for (int y = 0; y < box.ny; ++y) {
            for (int x = 0; x < box.nx; ++x) {
                const int here = index(x, y, z);
                // Looking only forward makes each link once; 10x10x10 gives 3 * 900 = 2700.
                if (x + 1 < box.nx) {
                    lattice.links.push_back({here, index(x + 1, y, z)});
                }
                if (y + 1 < box.ny) {
                    lattice.links.push_back({here, index(x, y + 1, z)});
                }
                if (z + 1 < box.nz) {
                    lattice.links.push_back({here, index(x, y, z + 1)});
                }
            }
        }
    }
    return lattice;
}

LinkBranches countBranches(const Lattice& lattice, const LatticeLinks& c) {
    LinkBranches branches;
    for (const IndexPair& link : lattice.links) {
        const double length =
            (lattice.positions[link.first] - lattice.positions[link.second]).length();
        // With the default constants 0.999 to 1.001 is the dead zone, 0.4 is below the minimum,
        // and 0.7 or 1.3 acts.
        if (length >= c.restLength - c.tolerance && length <= c.restLength + c.tolerance) {
            ++branches.deadZone;
        } else if (length < c.minLength) {
            ++branches.belowMinimum;
        } else {
            ++branches.acting;
        }
    }
    return branches;
}
