#include "bench_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "plugin/frame_driver.h"
#include "plugin/host_callbacks.h"
#include "scene/ball_controller.h"
#include "scene/body_tables.h"
#include "scene/build_scene.h"
#include "scene/rigidity_switch.h"
#include "scene/scene_renderer.h"

extern "C" {
void patchControl(void*, AddControlFn, void*, void*, GetControlValueFn, HostModelFn, HostModelFn,
                  GetTimeFn, void*, HostModelFn);
void assignID(int);
bool init();
void redraw_driver(int, int);
}

double BenchHost::controls[kControlCount + 1] = {};
double BenchHost::clock = 0.0;

void BenchHost::addControl(int id, const char*, float, float, float, float defaultValue) {
    if (id >= 1 && id <= kControlCount) {
        controls[id] = defaultValue;
    }
}

double BenchHost::getControlValue(int, int controlId) {
    return controlId >= 1 && controlId <= kControlCount ? controls[controlId] : 0.0;
}

void loadPlugin() {
    patchControl(nullptr, &BenchHost::addControl, nullptr, nullptr, &BenchHost::getControlValue,
                 &BenchHost::unused, &BenchHost::unused, &BenchHost::getTime, nullptr,
                 &BenchHost::unused);
    assignID(BenchHost::kModelId);
    if (!init()) {
        std::fprintf(stderr, "bench: the plug-in's init failed\n");
        std::abort();
    }
}

namespace {

// Every force the scene or the rigidity switch made, registered or not.
void releaseScene() {
    if (sceneSystem == nullptr) {
        return;
    }
    std::vector<Force*> owned = sceneSystem->forces;
    for (AngleForce* f : angleForceTable) {
        if (f != nullptr && std::find(owned.begin(), owned.end(), f) == owned.end()) {
            owned.push_back(f);
        }
    }
    for (Force* f : owned) {
        delete f;
    }
    delete sceneSystem;
    sceneSystem = nullptr;
}

}  // namespace

void reloadPlugin() {
    releaseScene();
    hostCallbacks = HostCallbacks{};
    modelId = 0;
    currentTime = 0.0;
    blockX = kBlockStartX;
    std::fill(std::begin(ballMatrix), std::end(ballMatrix), 0.0f);
    std::fill(std::begin(wallMatrix), std::end(wallMatrix), 0.0f);
    ballController = BallControllerState{};
    angleForcesInstalled = false;
    std::fill(std::begin(angleForceTable), std::end(angleForceTable), nullptr);
    forceCountBefore = 0;
    forceCountAfter = 0;
    for (double& value : BenchHost::controls) {
        value = 0.0;
    }
    loadPlugin();
}

void redrawAt(double t) {
    BenchHost::clock = t;
    redraw_driver(BenchHost::kModelId, 0);
}
