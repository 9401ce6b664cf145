#pragma once

#include <cstdint>

#include "host_interface/host_callbacks.h"

// What the plug-in remembers of its host between calls. Its one instance is
// part of the plug-in's state object; this layer reaches it through
// hostState().
struct HostState {
    HostCallbacks hostCallbacks;
    // Written by assignID and by every redraw_driver; passed back on every control read.
    std::int32_t modelId = 0;
    // The host clock as read in the current frame. The frame driver writes it
    // once per frame; the renderer reads it to move the block on.
    double currentTime = 0.0;
};

HostState& hostState();
