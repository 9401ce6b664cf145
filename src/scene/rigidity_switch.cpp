/*
 * Switches the ball's rigidity by adding or removing one angle force per row of triangles. The
 * forces are built at the first switch-on and kept in the scene's table; switching off only takes
 * them out of the system's list, so a later switch-on reuses them. The installed flag turns
 * repeated calls into no-ops, as the controller makes one on every advancing frame.
 */
#include "scene/rigidity_switch.h"

#include <memory>
#include <vector>

#include "scene/scene_state.h"

namespace {

AngleForce* makeAngleForce(ParticleSystem& system, int t) {
    const bool face = t < kFaceCount;
    auto force = std::make_unique<AngleForce>(
        system, face ? kFaceAngleDamping : kCentreAngleDamping,
        face ? kFaceAngleStiffness : kCentreAngleStiffness, restAnglesOf(t), kAngleTolerance);
    force->particles.reserve(3);  // one allocation for the corner list, not three
    for (int corner = 0; corner < 3; ++corner) {
        force->addParticle(*system.particles[triangles[t][corner]]);
    }
    return force.release();
}

}  // namespace

Vec3 restAnglesOf(int t) {
    const Vec3 corners[3] = {restPositions[triangles[t][0]], restPositions[triangles[t][1]],
                             restPositions[triangles[t][2]]};
    // Taken from the rest shape, so a force built while the ball is deformed still gets the
    // undeformed angles.
    return triangleAngles(corners);
}

void installAngleForces(SceneState& s) {
    if (s.angleForcesInstalled) {
        return;
    }
    // Everything that can fail to allocate comes first, so that a failure
    // leaves the switch off and the force list as it was.
    for (int t = 0; t < kTriangleCount; ++t) {
        if (s.angleForceTable[t] == nullptr) {
            s.angleForceTable[t] = makeAngleForce(*s.sceneSystem, t);
        }
    }
    std::vector<Force*>& forces = s.sceneSystem->forces;
    // With the room reserved, the additions below cannot reallocate and so cannot fail halfway.
    forces.reserve(forces.size() + kTriangleCount);

    // After buildScene's 67 forces this records 67, and 117 below. Removal goes by position, so
    // the range holds only while the list is otherwise unchanged.
    s.forceCountBefore = static_cast<int>(forces.size());
    for (AngleForce* force : s.angleForceTable) {
        s.sceneSystem->addForce(*force);
    }
    s.forceCountAfter = static_cast<int>(forces.size());
    s.angleForcesInstalled = true;
}

void removeAngleForces(SceneState& s) {
    if (!s.angleForcesInstalled) {
        return;
    }
    s.angleForcesInstalled = false;
    s.sceneSystem->removeForces(s.forceCountBefore, s.forceCountAfter);
}
