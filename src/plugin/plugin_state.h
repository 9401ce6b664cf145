#pragma once

#include "host_interface/host_state.h"
#include "scene/scene_state.h"

// Everything the plug-in keeps between calls, for the whole load of the
// library: what it remembers of the host and of the scene. There is one,
// `plugin`; only the exports touch it, handing its parts to the functions of
// the call. The forces it points to are heap records it never frees.
struct PluginState {
    HostState host;
    SceneState scene;
};

extern constinit PluginState plugin;
