#pragma once

#include <cstdint>

#include "host_interface/callback_types.h"
#include "host_interface/control_id.h"

// The ten slots handed over by patchControl, in argument order.
struct HostCallbacks {
    void* slot1 = nullptr;
    AddControlFn addControl = nullptr;
    void* slot3 = nullptr;
    void* slot4 = nullptr;
    GetControlValueFn getControlValue = nullptr;
    HostModelFn slot6 = nullptr;
    HostModelFn slot7 = nullptr;
    GetTimeFn getTime = nullptr;
    void* slot9 = nullptr;
    HostModelFn slot10 = nullptr;
};

extern HostCallbacks hostCallbacks;
// Written by assignID and by every redraw_driver; passed back on every control read.
extern std::int32_t modelId;

// The current value of a control, asked of the host anew on every call.
inline double readControl(ControlId id) {
    return hostCallbacks.getControlValue(modelId, static_cast<int>(id));
}
