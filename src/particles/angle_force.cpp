/*
 * Applies the angle rule to one triangle in plain doubles: all three cosines first, then each
 * corner's angle and push.
 */
#include "particles/angle_force.h"

#include "particles/angle_rule.h"

// A corner with a zero-length edge comes out as NaN, since hasAngle is not consulted here.
Vec3 triangleAngles(const Vec3 (&p)[3]) {
    const CornerCosines<double> c = cornerCosines<double>(p);
    return {cornerAngle(c.cosine[0]), cornerAngle(c.cosine[1]), cornerAngle(c.cosine[2])};
}

void AngleForce::apply() {
    if (particles.size() < 3) {
        return;  // no triangle
    }
    const Vec3 p[3] = {particles[0]->position, particles[1]->position, particles[2]->position};
    const Vec3 v[3] = {particles[0]->velocity, particles[1]->velocity, particles[2]->velocity};
    const CornerCosines<double> cosines = cornerCosines<double>(p);
    for (int i = 0; i < 3; ++i) {
        const double theta = cornerAngle(cosines.cosine[i]);
        const CornerPush<double> push =
            cornerPush(constantsOf(*this, i), i, p, v, theta, cosines.hasAngle[i]);
        // Without this test, a degenerate corner's NaN push would spoil the particle's summed
        // force.
        if (push.acts) {
            particles[i]->force += push.force;
        }
    }
}
