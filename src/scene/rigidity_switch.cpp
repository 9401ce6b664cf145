#include "scene/rigidity_switch.h"

#include "scene/build_scene.h"

bool angleForcesInstalled = false;
AngleForce* angleForceTable[kTriangleCount] = {};
int forceCountBefore = 0;
int forceCountAfter = 0;

namespace {

AngleForce* makeAngleForce(int t) {
    const bool face = t < kFaceCount;
    auto* force = new AngleForce(*sceneSystem, face ? kFaceAngleDamping : kCentreAngleDamping,
                                 face ? kFaceAngleStiffness : kCentreAngleStiffness,
                                 restAnglesOf(t), kAngleTolerance);
    for (int corner = 0; corner < 3; ++corner) {
        force->addParticle(*sceneSystem->particles[triangles[t][corner]]);
    }
    return force;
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
    angleForcesInstalled = true;
    forceCountBefore = static_cast<int>(sceneSystem->forces.size());
    for (int t = 0; t < kTriangleCount; ++t) {
        // A set made for another system (only ever the case in tests that
        // build a fresh scene) cannot be reused.
        if (angleForceTable[t] == nullptr || &angleForceTable[t]->system != sceneSystem) {
            angleForceTable[t] = makeAngleForce(t);
        }
        sceneSystem->addForce(*angleForceTable[t]);
    }
    forceCountAfter = static_cast<int>(sceneSystem->forces.size());
}

void removeAngleForces() {
    if (!angleForcesInstalled) {
        return;
    }
    angleForcesInstalled = false;
    sceneSystem->removeForces(forceCountBefore, forceCountAfter);
}
