#pragma once

#include <cstdint>

#include "plugin/control_id.h"

// Callback types of the host; all use C linkage and the C calling convention.
extern "C" {
using AddControlFn = void (*)(int controlId, const char* label, float minimum, float maximum,
                              float step, float defaultValue);
using GetControlValueFn = double (*)(int modelId, int controlId);
using GetTimeFn = double (*)();
// Slots 6, 7 and 10 take (model id, int); the plug-in stores them, never calls them.
using HostModelFn = void (*)(int modelId, int value);
}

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
