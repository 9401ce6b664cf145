/*
 * Steps a lattice held in one array per component: forces are cleared, each link runs in lattice
 * order, then the particles are integrated. A link can change velocities that later links in the
 * same step read, so the order of the links affects the result.
 */
#include "flat_links.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "particles/link_rule.h"

FlatLinks::FlatLinks(const Lattice& lattice, const LatticeLinks& constants, double timeStep_)
    : link(constants), timeStep(timeStep_) {
    const auto n = static_cast<std::size_t>(lattice.particleCount());
    for (std::vector<double>* v : {&px, &py, &pz, &vx, &vy, &vz, &fx, &fy, &fz}) {
        v->assign(n, 0.0);
    }
    mass.assign(n, 1.0);
    linked.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        px[i] = lattice.positions[i].x;
        py[i] = lattice.positions[i].y;
        pz[i] = lattice.positions[i].z;
        vx[i] = lattice.velocities[i].x;
        vy[i] = lattice.velocities[i].y;
        vz[i] = lattice.velocities[i].z;
    }
    for (const IndexPair& pair : lattice.links) {
        first.push_back(pair.first);
        second.push_back(pair.second);
    }
}

void FlatLinks::step() {
    // applyLink() accumulates into these arrays, so without the clearing the previous step's
    // forces would count again.
    std::fill(fx.begin(), fx.end(), 0.0);
    std::fill(fy.begin(), fy.end(), 0.0);
    std::fill(fz.begin(), fz.end(), 0.0);
    const std::size_t links = first.size();
    for (std::size_t l = 0; l < links; ++l) {
        applyLink(first[l], second[l]);
    }
    eulerStep();
}

// The engine's link rule on the flat arrays.
void FlatLinks::applyLink(int a, int b) {
    const Vec3 d(px[a] - px[b], py[a] - py[b], pz[a] - pz[b]);
    const Vec3 w(vx[a] - vx[b], vy[a] - vy[b], vz[a] - vz[b]);
    // Both ends are marked even if the link adds no force, and neither step() nor setState()
    // clears the marks.
    linked[a] = 1;
    linked[b] = 1;
    const LinkEffect<double> effect =
        linkEffect(LinkConstants<double>{link.damping, link.stiffness, link.restLength,
                                         link.minLength, link.tolerance},
                   d, w);
    if (effect.adds) {
        fx[a] -= effect.force.x;
        fy[a] -= effect.force.y;
        fz[a] -= effect.force.z;
        fx[b] += effect.force.x;
        fy[b] += effect.force.y;
        fz[b] += effect.force.z;
    }
    // This comes after the force, which was worked out from the velocities before the correction.
    if (effect.stopsApproach) {
        stopApproach(a, b, d, effect.length * effect.length);
    }
}

// The engine's own correction, on copies of the two particles' velocities.
void FlatLinks::stopApproach(int a, int b, const Vec3& d, double lengthSquared) {
    Particle pa;
    Particle pb;
    pa.velocity = Vec3(vx[a], vy[a], vz[a]);
    pb.velocity = Vec3(vx[b], vy[b], vz[b]);
    ::stopApproach(pa, pb, d, lengthSquared);
    vx[a] = pa.velocity.x;
    vy[a] = pa.velocity.y;
    vz[a] = pa.velocity.z;
    vx[b] = pb.velocity.x;
    vy[b] = pb.velocity.y;
    vz[b] = pb.velocity.z;
}

void FlatLinks::eulerStep() {
    const double h = timeStep;
    const std::size_t n = px.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The position moves with the velocity read after the links ran.
        const double m = mass[i];
        // The new velocities wait in locals because the position update still needs the old ones.
        // With h = 0.5, mass 1, velocity 2 and force 4, the position moves by 1 and the velocity
        // becomes 4.
        const double nvx = vx[i] + (fx[i] / m) * h;
        const double nvy = vy[i] + (fy[i] / m) * h;
        const double nvz = vz[i] + (fz[i] / m) * h;
        px[i] = px[i] + vx[i] * h;
        py[i] = py[i] + vy[i] * h;
        pz[i] = pz[i] + vz[i] * h;
        vx[i] = nvx;
        vy[i] = nvy;
        vz[i] = nvz;
    }
    time = time + timeStep;
}

void FlatLinks::setState(const double* in) {
    const std::size_t n = px.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Six doubles per particle, so particle 2 starts at in[12] and the input must hold 6 * n
        // values. Time, forces and link marks keep their values.
        const double* s = in + 6 * i;
        px[i] = s[0];
        py[i] = s[1];
        pz[i] = s[2];
        vx[i] = s[3];
        vy[i] = s[4];
        vz[i] = s[5];
    }
}
