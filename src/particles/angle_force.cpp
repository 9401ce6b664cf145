#include "particles/angle_force.h"

#include <algorithm>
#include <cmath>

double cornerAngle(const Vec3& e1, const Vec3& e2, double lengthProduct) {
    const double cosine = std::clamp(dot(e1, e2) / lengthProduct, -1.0, 1.0);
    return foldAngle(std::acos(cosine));
}

void AngleForce::apply() {
    // Edge i runs from corner i to corner i + 1 and meets both; its length,
    // the same bits whichever way round it is measured, is taken once.
    double edgeLength[3];
    for (int i = 0; i < 3; ++i) {
        edgeLength[i] = (particles[(i + 1) % 3]->position - particles[i]->position).length();
    }

    for (int i = 0; i < 3; ++i) {
        Particle& pi = *particles[i];
        const Particle& pj = *particles[(i + 1) % 3];
        const Particle& pk = *particles[(i + 2) % 3];

        const Vec3 e1 = pj.position - pi.position;
        const Vec3 e2 = pk.position - pi.position;
        const double lengthProduct = edgeLength[(i + 2) % 3] * edgeLength[i];
        // A corner with a zero-length edge has no angle.
        if (lengthProduct == 0.0) {
            continue;
        }
        const double theta = cornerAngle(e1, e2, lengthProduct);
        if (restAngles[i] - tolerance <= theta && theta <= restAngles[i] + tolerance) {
            continue;
        }

        const Vec3 e3 = pj.position - pk.position;
        const Vec3 towardMidpoint = e2 + e3 / 2.0;
        // A corner lying on the midpoint of its opposite edge has no direction.
        if (towardMidpoint.lengthSquared() == 0.0) {
            continue;
        }
        const Vec3 dir = towardMidpoint.normalized();
        const Vec3 dv1 = pj.velocity - pi.velocity;
        const Vec3 dv2 = pk.velocity - pi.velocity;
        const double s =
            -(damping * (dot(e1, dv1) + dot(e2, dv2)) + stiffness * (theta - restAngles[i]));
        pi.force += s * dir;
    }
}
