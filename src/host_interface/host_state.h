#pragma once

#include <cstdint>

#include "host_interface/control_id.h"
#include "host_interface/host_callbacks.h"

// What the plug-in remembers of its host between calls. The plug-in keeps one;
// every function of a call that talks to the host is handed it.
struct HostState {
    HostCallbacks hostCallbacks;
    // Written by assignID and by every redraw_driver; passed back on every control read.
    std::int32_t modelId = 0;
    // The host clock as read in the current frame, written once per frame by
    // the frame driver.
    double currentTime = 0.0;
};

// The current value of a control of the host's current model, asked of the
// host anew on every call.
double readControl(const HostState& host, ControlId id);
