#pragma once

// The host's callback types, as a host hands them to a model plug-in; all use
// C linkage and the C calling convention, in which the caller removes the
// arguments. On x86 Windows a callee of another convention would corrupt the
// caller's stack, so the convention is spelled out; other targets have only one.
#if !defined(_WIN32) && !defined(__cdecl)
#define __cdecl
#endif

extern "C" {
using AddControlFn = void(__cdecl*)(int controlId, const char* label, float minimum, float maximum,
                                    float step, float defaultValue);
using GetControlValueFn = double(__cdecl*)(int modelId, int controlId);
using GetTimeFn = double(__cdecl*)();
// Slots 6, 7 and 10 take (model id, int); the plug-in stores them, never calls them.
using HostModelFn = void(__cdecl*)(int modelId, int value);
// The plug-in's patchControl: ten pointer-sized slots, of which 2, 5 and 8 are
// the ones the plug-in calls.
using PatchControlFn = void(__cdecl*)(void*, AddControlFn, void*, void*, GetControlValueFn,
                                      HostModelFn, HostModelFn, GetTimeFn, void*, HostModelFn);
}
