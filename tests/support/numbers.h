#pragma once

#include "math/vec3.h"
#include "split_mix.h"

// Reproducible random particles and forces for tests and digests.
struct Numbers : SplitMix {
    Vec3 vector(double scale) {
        const double x = uniform(-scale, scale);
        const double y = uniform(-scale, scale);
        const double z = uniform(-scale, scale);
        return {x, y, z};
    }
};
