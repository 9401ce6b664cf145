/*
 * Copies the global plug-in's changing state into a plain value and writes it back. Both functions
 * go through the plug-in's existing scene, so it must be loaded before either is called. A field
 * added to one has to be added to the other, or a repeated frame would start from a mixed state.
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
        // Copies the particle, not its pointer, so later steps leave the snapshot alone.
        s.particles[i] = *plugin.scene.sceneSystem->particles[i];
    }
    s.systemTime = plugin.scene.sceneSystem->time;
    s.timeStep = plugin.scene.sceneSystem->timeStep;
    s.currentTime = plugin.host.currentTime;
    s.blockX = plugin.scene.blockX;
    std::copy(std::begin(plugin.scene.lastDrawn.ballMatrix),
              std::end(plugin.scene.lastDrawn.ballMatrix), s.ballMatrix);
    std::copy(std::begin(plugin.scene.lastDrawn.wallMatrix),
              std::end(plugin.scene.lastDrawn.wallMatrix), s.wallMatrix);
    s.controller = plugin.scene.ballController;
    s.angleForcesInstalled = plugin.scene.angleForcesInstalled;
    for (int t = 0; t < kTriangleCount; ++t) {
        // A triangle with no force in the table keeps its default entry.
        if (plugin.scene.angleForceTable[t] != nullptr) {
            s.keptAngles[t] = plugin.scene.angleForceTable[t]->keptAngles();
        }
    }
    return s;
}

// Assigns into the particles that already exist, so pointers to them stay valid.
void restoreSnapshot(const PluginSnapshot& s) {
    for (int i = 0; i < kParticleCount; ++i) {
        *plugin.scene.sceneSystem->particles[i] = s.particles[i];
    }
    plugin.scene.sceneSystem->time = s.systemTime;
    plugin.scene.sceneSystem->timeStep = s.timeStep;
    plugin.host.currentTime = s.currentTime;
    plugin.scene.blockX = s.blockX;
    std::copy(std::begin(s.ballMatrix), std::end(s.ballMatrix), plugin.scene.lastDrawn.ballMatrix);
    std::copy(std::begin(s.wallMatrix), std::end(s.wallMatrix), plugin.scene.lastDrawn.wallMatrix);
    plugin.scene.ballController = s.controller;
    // The switch's own operations keep the force list as the plug-in keeps it.
    if (s.angleForcesInstalled) {
        installAngleForces(plugin.scene);
    } else {
        removeAngleForces(plugin.scene);
    }
    // Comes after the switch, so the angles go into the forces as the switch leaves the table.
    for (int t = 0; t < kTriangleCount; ++t) {
        if (plugin.scene.angleForceTable[t] != nullptr) {
            plugin.scene.angleForceTable[t]->setKeptAngles(s.keptAngles[t]);
        }
    }
}
