#pragma once

#include "host_interface/callback_types.h"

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
