#pragma once

// The host's callback types, as a host hands them to a model plug-in; all use
// C linkage and the C calling convention.
extern "C" {
using AddControlFn = void (*)(int controlId, const char* label, float minimum, float maximum,
                              float step, float defaultValue);
using GetControlValueFn = double (*)(int modelId, int controlId);
using GetTimeFn = double (*)();
// Slots 6, 7 and 10 take (model id, int); the plug-in stores them, never calls them.
using HostModelFn = void (*)(int modelId, int value);
}
