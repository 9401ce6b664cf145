#include "plugin_state.h"

#include <algorithm>
#include <vector>

#include "plugin/plugin_state.h"

namespace {

// The plug-in never releases its scene; a test that starts afresh does.
void releaseScene() {
    ParticleSystem* system = plugin.scene.sceneSystem;
    std::vector<Force*> owned(system != nullptr ? system->forces : std::vector<Force*>{});
    owned.insert(owned.end(), std::begin(plugin.scene.angleForceTable),
                 std::end(plugin.scene.angleForceTable));
    // A faulty switch may have registered a force twice: free each once.
    std::sort(owned.begin(), owned.end());
    owned.erase(std::unique(owned.begin(), owned.end()), owned.end());
    for (Force* f : owned) {
        delete f;
    }
    delete system;
}

}  // namespace

void resetPluginState() {
    releaseScene();
    plugin = PluginState{};
}
