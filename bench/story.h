#pragma once

#include "plugin_snapshot.h"
#include "render/offscreen_context.h"

// The default story as a host plays it: a frame at time 0 and then one every
// 1/32, all controls at their defaults except the stylised mode, which decides
// the rigidity mode (on: 117 forces, off: 67).

constexpr double kFrameStep = 1.0 / 32.0;
constexpr double frameTime(int frame) {
    return frame * kFrameStep;
}

enum class Rigidity { On, Off };

// The controller's phases that a frame can be in once the story has started.
// Each is benchmarked at one frame well inside it.
enum class Phase {
    Contact,       // the wall contact pass runs, the block has not arrived (frames 1 to 4)
    Press,         // the block presses the ball (frames 5 to 97)
    Anticipation,  // the anticipation move (frames 98 to 113)
    Done,          // nothing moves the ball any more (from frame 114)
};

int benchmarkFrame(Phase phase);
const char* phaseName(Phase phase);
// Whether the controller's flags are those of the phase.
bool inPhase(Phase phase, const BallControllerState& s);

// The one OpenGL context of the benchmark process, made on first use.
OffscreenContext& glContext();

// Loads the plug-in on first use and gives its state as init left it.
const PluginSnapshot& freshLoad();

// The plug-in as it stands just before the given frame of the story, played
// from a fresh load through redraw_driver in the real context. Cached.
const PluginSnapshot& storyBefore(Rigidity rigidity, int frame);

// Sets the stylised-mode control that decides the rigidity mode.
void setRigidity(Rigidity rigidity);

// Puts the plug-in at the start of the story with the given rigidity.
void startStory(Rigidity rigidity);

// The simulation half of one advancing frame at host time t, as the frame
// driver runs it: step length, controller, Euler step, clock.
void simulateFrame(double t);
