#include "particles/link_force.h"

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

void LinkForce::apply() {
    for (const IndexPair& pair : pairs) {
        Particle& a = *particles[pair.first];
        Particle& b = *particles[pair.second];
        const Vec3 d = a.position - b.position;  // points from b to a
        const Vec3 w = a.velocity - b.velocity;
        const double length = d.length();
        a.linked = true;
        b.linked = true;
        // Coincident particles give the link no direction: it does nothing.
        if (length == 0.0) {
            continue;
        }
        // s > 0 pulls the two together, s < 0 pushes them apart.
        const double s = (length - restLength) * stiffness + (dot(w, d) / length) * damping;
        // Inside the dead zone (both bounds belong to it) the force is zero,
        // and it is still added.
        const bool acts = length < restLength - tolerance || length > restLength + tolerance;
        const Vec3 f = acts ? s * (d / length) : Vec3{};
        // Below the minimum length only a push acts.
        if (length >= minLength || dot(f, d) < 0.0) {
            a.force -= f;
            b.force += f;
        }
        if (length < minLength) {
            stopApproach(a, b, d, length * length);
        }
    }
}
