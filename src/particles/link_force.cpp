#include "particles/link_force.h"

#include "particles/link_rule.h"

bool stopApproach(Particle& a, Particle& b, const Vec3& d, double lengthSquared) {
    bool changed = false;
    const double towardB = dot(a.velocity, d);
    if (towardB < 0.0) {
        a.velocity = a.velocity + ((-towardB) * d) / lengthSquared;
        changed = true;
    }
    const double towardA = dot(b.velocity, d);
    if (towardA > 0.0) {
        b.velocity = b.velocity + ((-towardA) * d) / lengthSquared;
        changed = true;
    }
    return changed;
}

// Pair by pair, each complete before the next: a velocity one pair corrects is
// what the pairs after it see.
void LinkForce::apply() {
    const LinkConstants<double> link = constantsOf(*this);
    for (const IndexPair& pair : pairs) {
        Particle& a = *particles[pair.first];
        Particle& b = *particles[pair.second];
        a.linked = true;
        b.linked = true;
        const Vec3 d = a.position - b.position;  // points from b to a
        applyLinkEffect(a, b, d, linkEffect(link, d, a.velocity - b.velocity));
    }
}
