/*
 * Steps a lattice of linked particles held in parallel arrays, where one index means the same
 * particle throughout. Each step clears the forces, runs the links in lattice order, then
 * integrates. Order matters: a link that is too short changes velocities at once, and both later
 * links and the integration read them.
 */
#include "flat_links.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

FlatLinks::FlatLinks(const Lattice& lattice, const LinkConstants& constants, double timeStep_)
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
    std::fill(fx.begin(), fx.end(), 0.0);
    std::fill(fy.begin(), fy.end(), 0.0);
    std::fill(fz.begin(), fz.end(), 0.0);
    const std::size_t links = first.size();
    for (std::size_t l = 0; l < links; ++l) {
        applyLink(first[l], second[l]);
    }
    eulerStep();
}

void FlatLinks::applyLink(int a, int b) {
    const double rest = link.restLength;
    const double dx = px[a] - px[b];
    const double dy = py[a] - py[b];
    const double dz = pz[a] - pz[b];
    const double wx = vx[a] - vx[b];
    const double wy = vy[a] - vy[b];
    const double wz = vz[a] - vz[b];
    // The grouping of these sums matters: floating-point addition is not associative, so
    // regrouping could change the last bits and break the exact match with the engine.
    const double length = std::sqrt((dx * dx + dy * dy) + dz * dz);
    // Marked before the zero-length return, so coincident ends still count as linked.
    linked[a] = 1;
    linked[b] = 1;
    if (length == 0.0) {
        return;
    }
    double gx = 0.0;
    double gy = 0.0;
    double gz = 0.0;
    // Within the tolerance the link exerts no force, damping included. With rest 1, tolerance 0.1,
    // stiffness 10, length 1.2 along x and no relative velocity, s is about 2, so a gets -2 and b
    // gets +2, drawing them together.
    if (length < rest - link.tolerance || length > rest + link.tolerance) {
        const double s = (length - rest) * link.stiffness +
                         (((wx * dx + wy * dy) + wz * dz) / length) * link.damping;
        gx = (dx / length) * s;
        gy = (dy / length) * s;
        gz = (dz / length) * s;
    }
    // Below the minimum length, only a force that pushes the ends apart is applied; a negative dot
    // product means that.
    if (length >= link.minLength || ((gx * dx + gy * dy) + gz * dz) < 0.0) {
        fx[a] -= gx;
        fy[a] -= gy;
        fz[a] -= gz;
        fx[b] += gx;
        fy[b] += gy;
        fz[b] += gz;
    }
    if (length < link.minLength) {
        stopApproach(a, b, dx, dy, dz, length * length);
    }
}

void FlatLinks::stopApproach(int a, int b, double dx, double dy, double dz, double lengthSquared) {
    // Removes only the part of a's velocity that points at b. For d = (2, 0, 0) and velocity (-3,
    // 1, 0), towardB is -6, so x gains 6 * 2 / 4 = 3 and the velocity becomes (0, 1, 0). The
    // divisor is not a zero length, since applyLink has already returned for that.
    const double towardB = (vx[a] * dx + vy[a] * dy) + vz[a] * dz;
    if (towardB < 0.0) {
        vx[a] = vx[a] + ((-towardB) * dx) / lengthSquared;
        vy[a] = vy[a] + ((-towardB) * dy) / lengthSquared;
        vz[a] = vz[a] + ((-towardB) * dz) / lengthSquared;
    }
    const double towardA = (vx[b] * dx + vy[b] * dy) + vz[b] * dz;
    if (towardA > 0.0) {
        vx[b] = vx[b] + ((-towardA) * dx) / lengthSquared;
        vy[b] = vy[b] + ((-towardA) * dy) / lengthSquared;
        vz[b] = vz[b] + ((-towardA) * dz) / lengthSquared;
    }
}

void FlatLinks::eulerStep() {
    const double h = timeStep;
    const std::size_t n = px.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The position moves with the velocity read after the links ran.
        const double m = mass[i];
        const double nvx = vx[i] + (fx[i] / m) * h;
        const double nvy = vy[i] + (fy[i] / m) * h;
        const double nvz = vz[i] + (fz[i] / m) * h;
        px[i] = px[i] + vx[i] * h;
        py[i] = py[i] + vy[i] * h;
        pz[i] = pz[i] + vz[i] * h;
        // Stored after the position update, which needs the old velocity: with h 0.1, velocity 2,
        // force 5 and mass 1, the position moves 0.2 and the velocity becomes 2.5.
        vx[i] = nvx;
        vy[i] = nvy;
        vz[i] = nvz;
    }
    time = time + timeStep;
}

void FlatLinks::setState(const double* in) {
    const std::size_t n = px.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Six values per particle, position then velocity, so particle 2 starts at in[12]. Time,
        // forces and link marks are left as they were.
        const double* s = in + 6 * i;
        px[i] = s[0];
        py[i] = s[1];
        pz[i] = s[2];
        vx[i] = s[3];
        vy[i] = s[4];
        vz[i] = s[5];
    }
}
