#pragma once

#include <ostream>

#include "particles/force.h"
#include "particles/particle_system.h"

// The two ways a force is applied: its own apply(), and the system's force
// pass, which is what the plug-in runs (it hands a run of forces of one kind
// to that kind's batched form). Rule tests go both ways, so that a bound
// changed in a rule fails them whichever form it would reach.
enum class ForcePath { Apply, ForcePass };

inline constexpr ForcePath kForcePaths[] = {ForcePath::Apply, ForcePath::ForcePass};

inline const char* nameOf(ForcePath path) {
    return path == ForcePath::Apply ? "Apply" : "ForcePass";
}

inline void PrintTo(ForcePath path, std::ostream* os) {
    *os << nameOf(path);
}

// Adds the force's contribution as the path does; the accumulators are not
// cleared first, as apply() does not clear them.
inline void applyBy(ForcePath path, Force& force) {
    if (path == ForcePath::Apply) {
        force.apply();
        return;
    }
    ParticleSystem& system = force.system;
    system.addForce(force);
    system.applyForces();
    const int count = static_cast<int>(system.forces.size());
    system.removeForces(count - 1, count);
}
