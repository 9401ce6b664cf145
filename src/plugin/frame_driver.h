#pragma once

#include "plugin/plugin_state.h"

// One frame: when the host clock has moved on, let the controller act and make
// one Euler step of the elapsed time; then light and draw the scene, keep the
// frames the drawing captured and move the block on.
void runFrame(PluginState& state);
