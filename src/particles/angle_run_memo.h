#pragma once

#include <limits>

#include "math/vec3.h"

// What the angle runs (angle_run.h) keep with each angle force between runs.
// Both change what a run costs, never what it gives.

// For each corner, cosines whose angle certainly lies inside the dead zone:
// the run skips the arc cosine for them. Derived from the rest angles and
// tolerance kept beside them (NaN: not yet), and again when those change.
struct DeadZoneCosines {
    static constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

    Vec3 restAngles{kUnset, kUnset, kUnset};
    double tolerance = kUnset;
    double lowest[3] = {};
    double highest[3] = {};
};

// For each corner, the angle it was last measured at in a run, with the
// cosine it came from: the run calls acos again only for a cosine whose bits
// differ. A ball that the press holds still measures the same angles frame
// after frame. 2 is no cosine. A benchmark that replays a frame keeps them
// with it.
struct KeptAngles {
    double cosine[3] = {2.0, 2.0, 2.0};
    double theta[3] = {};
};
