#include "plugin_state.h"

#include <algorithm>
#include <vector>

#include "host_interface/host_callbacks.h"
#include "host_interface/host_clock.h"
#include "scene/ball_controller.h"
#include "scene/body_tables.h"
#include "scene/build_scene.h"
#include "scene/rigidity_switch.h"
#include "scene/scene_renderer.h"

namespace {

// The plug-in never releases its scene; a test that starts afresh does.
void releaseScene() {
    std::vector<Force*> owned(sceneSystem != nullptr ? sceneSystem->forces : std::vector<Force*>{});
    owned.insert(owned.end(), std::begin(angleForceTable), std::end(angleForceTable));
    // A faulty switch may have registered a force twice: free each once.
    std::sort(owned.begin(), owned.end());
    owned.erase(std::unique(owned.begin(), owned.end()), owned.end());
    for (Force* f : owned) {
        delete f;
    }
    delete sceneSystem;
}

}  // namespace

// Everything the library sets when it is loaded.
void resetPluginState() {
    releaseScene();
    hostCallbacks = HostCallbacks{};
    modelId = 0;
    sceneSystem = nullptr;
    currentTime = 0.0;
    blockX = kBlockStartX;
    std::fill(std::begin(ballMatrix), std::end(ballMatrix), 0.0f);
    std::fill(std::begin(wallMatrix), std::end(wallMatrix), 0.0f);
    ballController = BallControllerState{};
    angleForcesInstalled = false;
    std::fill(std::begin(angleForceTable), std::end(angleForceTable), nullptr);
    forceCountBefore = 0;
    forceCountAfter = 0;
}
