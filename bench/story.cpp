/*
 * Moves the one global plug-in to chosen points of its story. startStory returns it to the state
 * just after loading, storyBefore plays up to a frame and caches the result, and simulateFrame
 * advances one frame without drawing.
 */
#include "story.h"

#include <map>
#include <memory>
#include <utility>

#include "bench_host.h"
#include "plugin/plugin_state.h"
#include "scene/build_scene.h"

int benchmarkFrame(Phase phase) {
    switch (phase) {
        case Phase::Contact:
            return 3;
        case Phase::Press:
            return 50;
        case Phase::Anticipation:
            return 105;
        case Phase::Done:
            return 150;
    }
    return 0;
}

const char* phaseName(Phase phase) {
    switch (phase) {
        case Phase::Contact:
            return "contact";
        case Phase::Press:
            return "press";
        case Phase::Anticipation:
            return "anticipation";
        case Phase::Done:
            return "done";
    }
    return "?";
}

// The flags are tested in full, so a state both anticipating and finished is in no phase.
bool inPhase(Phase phase, const BallControllerState& s) {
    if (!s.captured) {
        return false;
    }
    switch (phase) {
        case Phase::Contact:
            return s.hit && !s.blockArrived && !s.anticipating && !s.finished;
        case Phase::Press:
            return s.hit && s.blockArrived && !s.anticipating && !s.finished;
        case Phase::Anticipation:
            return s.anticipating && !s.finished;
        case Phase::Done:
            return s.finished && !s.anticipating;
    }
    return false;
}

OffscreenContext& glContext() {
    static OffscreenContext context(320, 240);
    return context;
}

// The static's initialiser loads the plug-in once, on the first call.
const PluginSnapshot& freshLoad() {
    static const PluginSnapshot fresh = [] {
        loadPlugin();
        return takeSnapshot();
    }();
    return fresh;
}

void setRigidity(Rigidity rigidity) {
    BenchHost::set(ControlId::StylisedMode, rigidity == Rigidity::On ? 0.0 : 1.0);
}

// The snapshot also restores the rigidity switch, so the wanted setting must follow it.
void startStory(Rigidity rigidity) {
    restoreSnapshot(freshLoad());
    setRigidity(rigidity);
}

const PluginSnapshot& storyBefore(Rigidity rigidity, int frame) {
    static std::map<std::pair<Rigidity, int>, std::unique_ptr<PluginSnapshot>> cache;
    auto& entry = cache[{rigidity, frame}];
    if (!entry) {
        glContext().makeCurrent();
        startStory(rigidity);
        // Stops short of the frame: for 50 it plays 0 to 49.
        for (int f = 0; f < frame; ++f) {
            redrawAt(frameTime(f));
        }
        // Only a first call moves the plug-in; a cached one leaves it alone, so callers restore
        // the snapshot themselves.
        entry = std::make_unique<PluginSnapshot>(takeSnapshot());
    }
    return *entry;
}

void simulateFrame(double t) {
    ParticleSystem& system = *plugin.scene.sceneSystem;
    BenchHost::clock = t;
    // From 2.00 to 2.02 the step is 0.02.
    system.timeStep = t - system.time;
    updateBall(plugin.scene, plugin.host);
    system.eulerStep();
    // Set to t exactly, as adding up steps could drift by rounding.
    system.time = t;
}
