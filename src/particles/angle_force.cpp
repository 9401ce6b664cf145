#include "particles/angle_force.h"

#include <algorithm>

#include "math/arc_cosine.h"

double cornerCosine(const Vec3& e1, const Vec3& e2, double lengthProduct) {
    return std::clamp(dot(e1, e2) / lengthProduct, -1.0, 1.0);
}

double cornerAngle(const Vec3& e1, const Vec3& e2, double lengthProduct) {
    return foldAngle(arcCosine(cornerCosine(e1, e2, lengthProduct)));
}

void AngleForce::apply() {
    if (particles.size() < 3) {
        return;  // no triangle
    }
    for (int i = 0; i < 3; ++i) {
        Particle& pi = *particles[i];
        const Particle& pj = *particles[(i + 1) % 3];
        const Particle& pk = *particles[(i + 2) % 3];

        const Vec3 e1 = pj.position - pi.position;
        const Vec3 e2 = pk.position - pi.position;
        const double lengthProduct = e2.length() * e1.length();
        // A corner with a zero-length edge has no angle.
        if (lengthProduct == 0.0) {
            continue;
        }
        const double theta = cornerAngle(e1, e2, lengthProduct);
        if (restAngles[i] - tolerance <= theta && theta <= restAngles[i] + tolerance) {
            continue;  // inside the dead zone
        }

        const Vec3 e3 = pj.position - pk.position;
        const Vec3 towardMidpoint = e2 + e3 / 2.0;
        // A corner lying on the midpoint of its opposite edge has no direction.
        if (towardMidpoint.lengthSquared() == 0.0) {
            continue;
        }
        const Vec3 direction = towardMidpoint.normalized();
        // How fast the corner's two edges lengthen.
        const Vec3 dv1 = pj.velocity - pi.velocity;
        const Vec3 dv2 = pk.velocity - pi.velocity;
        const double stretching = dot(e1, dv1) + dot(e2, dv2);
        const double s = -(damping * stretching + stiffness * (theta - restAngles[i]));
        pi.force += s * direction;
    }
}
