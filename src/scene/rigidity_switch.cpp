#include "scene/rigidity_switch.h"

#include <memory>
#include <vector>

#include "scene/build_scene.h"

bool angleForcesInstalled = false;
AngleForce* angleForceTable[kTriangleCount] = {};
int forceCountBefore = 0;
int forceCountAfter = 0;

namespace {

AngleForce* makeAngleForce(int t) {
    const bool face = t < kFaceCount;
    auto force = std::make_unique<AngleForce>(
        *sceneSystem, face ? kFaceAngleDamping : kCentreAngleDamping,
        face ? kFaceAngleStiffness : kCentreAngleStiffness, restAnglesOf(t), kAngleTolerance);
    force->particles.reserve(3);  // one allocation for the corner list, not three
    for (int corner = 0; corner < 3; ++corner) {
        force->addParticle(*sceneSystem->particles[triangles[t][corner]]);
    }
    return force.release();
}

}  // namespace

Vec3 restAnglesOf(int t) {
    const Vec3& a = restPositions[triangles[t][0]];
    const Vec3& b = restPositions[triangles[t][1]];
    const Vec3& c = restPositions[triangles[t][2]];
    const Vec3 edgeAB = b - a;
    const Vec3 edgeAC = c - a;
    const Vec3 edgeBC = c - b;
    return {cornerAngle(edgeAB, edgeAC, edgeAC.length() * edgeAB.length()),
            cornerAngle(edgeBC, -edgeAB, edgeAB.length() * edgeBC.length()),
            cornerAngle(edgeAC, edgeBC, edgeBC.length() * edgeAC.length())};
}

void installAngleForces() {
    if (angleForcesInstalled) {
        return;
    }
    // Everything that can fail to allocate comes first, so that a failure
    // leaves the switch off and the force list as it was.
    for (int t = 0; t < kTriangleCount; ++t) {
        if (angleForceTable[t] == nullptr) {
            angleForceTable[t] = makeAngleForce(t);
        }
    }
    std::vector<Force*>& forces = sceneSystem->forces;
    forces.reserve(forces.size() + kTriangleCount);

    forceCountBefore = static_cast<int>(forces.size());
    for (AngleForce* force : angleForceTable) {
        sceneSystem->addForce(*force);
    }
    forceCountAfter = static_cast<int>(forces.size());
    angleForcesInstalled = true;
}

void removeAngleForces() {
    if (!angleForcesInstalled) {
        return;
    }
    angleForcesInstalled = false;
    sceneSystem->removeForces(forceCountBefore, forceCountAfter);
}
