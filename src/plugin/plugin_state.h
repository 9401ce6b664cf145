#pragma once

#include "host_interface/host_state.h"
#include "scene/scene_state.h"

// Everything the plug-in keeps between calls, for the whole load of the
// library: what it remembers of the host and of the scene. There is one,
// `plugin`; the layers below reach their part through hostState() and
// sceneState(). The forces it points to are heap records it never frees.
struct PluginState : HostState, SceneState {};

extern constinit PluginState plugin;
