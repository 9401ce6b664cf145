#include "plugin_snapshot.h"

#include <algorithm>
#include <iterator>

#include "host_interface/host_clock.h"
#include "scene/build_scene.h"
#include "scene/rigidity_switch.h"
#include "scene/scene_renderer.h"

PluginSnapshot takeSnapshot() {
    PluginSnapshot s;
    for (int i = 0; i < kParticleCount; ++i) {
        s.particles[i] = *sceneSystem->particles[i];
    }
    s.systemTime = sceneSystem->time;
    s.timeStep = sceneSystem->timeStep;
    s.currentTime = currentTime;
    s.blockX = blockX;
    std::copy(std::begin(ballMatrix), std::end(ballMatrix), s.ballMatrix);
    std::copy(std::begin(wallMatrix), std::end(wallMatrix), s.wallMatrix);
    s.controller = ballController;
    s.angleForcesInstalled = angleForcesInstalled;
    for (int t = 0; t < kTriangleCount; ++t) {
        if (angleForceTable[t] != nullptr) {
            s.keptAngles[t] = angleForceTable[t]->keptAngles();
        }
    }
    return s;
}

void restoreSnapshot(const PluginSnapshot& s) {
    for (int i = 0; i < kParticleCount; ++i) {
        *sceneSystem->particles[i] = s.particles[i];
    }
    sceneSystem->time = s.systemTime;
    sceneSystem->timeStep = s.timeStep;
    currentTime = s.currentTime;
    blockX = s.blockX;
    std::copy(std::begin(s.ballMatrix), std::end(s.ballMatrix), ballMatrix);
    std::copy(std::begin(s.wallMatrix), std::end(s.wallMatrix), wallMatrix);
    ballController = s.controller;
    // The switch's own operations keep the force list as the plug-in keeps it.
    if (s.angleForcesInstalled) {
        installAngleForces();
    } else {
        removeAngleForces();
    }
    for (int t = 0; t < kTriangleCount; ++t) {
        if (angleForceTable[t] != nullptr) {
            angleForceTable[t]->setKeptAngles(s.keptAngles[t]);
        }
    }
}
