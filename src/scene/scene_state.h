#pragma once

#include "particles/angle_force.h"
#include "particles/particle_system.h"
#include "scene/ball_controller.h"
#include "scene/body_tables.h"
#include "scene/scene_renderer.h"
#include "scene/wall_contact.h"

// What the scene remembers between frames, for the whole load of the library.
// The plug-in keeps one; the frame's functions are handed it, or the parts
// of it they work on.
struct SceneState {
    // The plug-in's one particle system; null until buildScene has run.
    ParticleSystem* sceneSystem = nullptr;
    // x of the sliding block's frame: grows by blockStep with every frame
    // drawn at a host time above 0, never reset.
    double blockX = kBlockStartX;
    // The ball's and the wall's frames as the last drawing captured them. All
    // zeros until the first frame; the controller and the wall test of the
    // next frame use them.
    CapturedFrames lastDrawn;
    BallControllerState ballController;
    // The rigidity mode (rigidity_switch.h): whether the angle forces are in
    // the force list, the set by triangle number, and the length of the list
    // just before and just after the set was added.
    bool angleForcesInstalled = false;
    AngleForce* angleForceTable[kTriangleCount] = {};
    int forceCountBefore = 0;
    int forceCountAfter = 0;
    KeptInverse keptWallInverse;
};
