/*
 * Copies the plug-in's frame state out to a plain value and back, so one frame can be replayed
 * from the same start. Host controls are not part of the snapshot, so callers set the rigidity
 * control themselves.
 */
#include "plugin_snapshot.h"

#include <algorithm>
#include <iterator>

#include "plugin/plugin_state.h"
#include "scene/build_scene.h"
#include "scene/rigidity_switch.h"
#include "scene/scene_renderer.h"

PluginSnapshot takeSnapshot() {
    PluginSnapshot s;
    for (int i = 0; i < kParticleCount; ++i) {
        s.particles[i] = *plugin.sceneSystem->particles[i];
    }
    s.systemTime = plugin.sceneSystem->time;
    s.timeStep = plugin.sceneSystem->timeStep;
    s.currentTime = plugin.currentTime;
    s.blockX = plugin.blockX;
    std::copy(std::begin(plugin.ballMatrix), std::end(plugin.ballMatrix), s.ballMatrix);
    std::copy(std::begin(plugin.wallMatrix), std::end(plugin.wallMatrix), s.wallMatrix);
    s.controller = plugin.ballController;
    s.angleForcesInstalled = plugin.angleForcesInstalled;
    for (int t = 0; t < kTriangleCount; ++t) {
        // A triangle without an angle force leaves its slot at the default KeptAngles.
        if (plugin.angleForceTable[t] != nullptr) {
            s.keptAngles[t] = plugin.angleForceTable[t]->keptAngles();
        }
    }
    return s;
}

void restoreSnapshot(const PluginSnapshot& s) {
    // Values are assigned into the existing Particle objects, so pointers to them stay valid.
    for (int i = 0; i < kParticleCount; ++i) {
        *plugin.sceneSystem->particles[i] = s.particles[i];
    }
    plugin.sceneSystem->time = s.systemTime;
    plugin.sceneSystem->timeStep = s.timeStep;
    plugin.currentTime = s.currentTime;
    plugin.blockX = s.blockX;
    std::copy(std::begin(s.ballMatrix), std::end(s.ballMatrix), plugin.ballMatrix);
    std::copy(std::begin(s.wallMatrix), std::end(s.wallMatrix), plugin.wallMatrix);
    plugin.ballController = s.controller;
    // The switch's own operations keep the force list as the plug-in keeps it.
    if (s.angleForcesInstalled) {
        installAngleForces();
    } else {
        removeAngleForces();
    }
    // Comes after the switch, so that the kept angles end as the snapshot has them. Slots without
    // a force are skipped, as they were when the snapshot was taken.
    for (int t = 0; t < kTriangleCount; ++t) {
        if (plugin.angleForceTable[t] != nullptr) {
            plugin.angleForceTable[t]->setKeptAngles(s.keptAngles[t]);
        }
    }
}
