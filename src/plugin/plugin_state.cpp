/*
 * Defines the one state object and lends out its two bases by reference.
 */
#include "plugin/plugin_state.h"

constinit PluginState plugin;

HostState& hostState() {
    return plugin;
}

SceneState& sceneState() {
    return plugin;
}
