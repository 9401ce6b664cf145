#pragma once

#include "particles/angle_force.h"
#include "particles/particle.h"
#include "scene/ball_controller.h"
#include "scene/body_tables.h"

// Everything a frame of the plug-in reads or writes: its particles, its
// clocks, the controller's story, the captured matrices, the block and the
// rigidity switch, and the angles its angle forces keep (which change what the
// frame costs, not what it gives). Restoring one puts the plug-in back at that point of its
// story without allocating, so a benchmark can repeat one frame as often as it
// likes. The plug-in itself never goes back; only the benchmarks do this.
struct PluginSnapshot {
    Particle particles[kParticleCount];
    double systemTime = 0.0;
    double timeStep = 0.0;
    double currentTime = 0.0;
    double blockX = 0.0;
    float ballMatrix[16] = {};
    float wallMatrix[16] = {};
    BallControllerState controller;
    bool angleForcesInstalled = false;
    KeptAngles keptAngles[kTriangleCount];
};

PluginSnapshot takeSnapshot();
void restoreSnapshot(const PluginSnapshot& s);
