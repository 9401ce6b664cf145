/*
 * Turns a lattice into a particle system whose links are either many small forces or one large
 * one, then records the starting state for restore(). Particles go in first, in lattice order,
 * because both layouts look them up by lattice index.
 */
#include "engine_lattice.h"

EngineLattice::EngineLattice(const Lattice& lattice, const LatticeLinks& c, LinkLayout layout)
    : system(std::make_unique<ParticleSystem>(kLatticeStep)) {
    ParticleSystem& s = *system;
    for (int i = 0; i < lattice.particleCount(); ++i) {
        s.addParticle(lattice.positions[i], lattice.velocities[i], 1.0, -1, 0.0, 0.1);
    }
    const auto makeLink = [&] {
        return std::make_unique<LinkForce>(s, c.damping, c.stiffness, c.restLength, c.minLength,
                                           c.tolerance);
    };
    if (layout == LinkLayout::PerLink) {
        for (const IndexPair& pair : lattice.links) {
            auto link = makeLink();
            link->addParticle(*s.particles[pair.first]);
            link->addParticle(*s.particles[pair.second]);
            // These indices count within the link's own two particles, so a lattice pair (4, 9) is
            // also added as (0, 1).
            link->addPair(0, 1);
            s.addForce(*link);
            links.push_back(std::move(link));
        }
    } else {
        auto link = makeLink();
        for (Particle* p : s.particles) {
            link->addParticle(*p);
        }
        for (const IndexPair& pair : lattice.links) {
            link->addPair(pair.first, pair.second);
        }
        s.addForce(*link);
        links.push_back(std::move(link));
    }
    initialState.resize(static_cast<std::size_t>(s.stateSize()));
    s.getState(initialState.data());
}
