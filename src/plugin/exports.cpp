// The plug-in's whole outward face: five C functions, nothing else exported.

#include <cstring>

#include "plugin/control_set.h"
#include "plugin/frame_driver.h"
#include "plugin/plugin_state.h"
#include "scene/build_scene.h"

#if defined(_WIN32)
#define ZORBEL_EXPORT extern "C" __declspec(dllexport)
#else
#define ZORBEL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

constexpr char kModelName[] = "ploven";

// A frame needs the host's clock and control values and a scene to work on.
bool readyForFrames() {
    const HostCallbacks& callbacks = plugin.host.hostCallbacks;
    return plugin.scene.sceneSystem != nullptr && callbacks.getTime != nullptr &&
           callbacks.getControlValue != nullptr;
}

}  // namespace

// Writes the name and its terminating zero, 7 bytes, and nothing after them.
ZORBEL_EXPORT void __cdecl getExportModelName(char* buffer) {
    if (buffer != nullptr) {
        std::memcpy(buffer, kModelName, sizeof kModelName);
    }
}

ZORBEL_EXPORT void __cdecl patchControl(void* slot1, AddControlFn addControl, void* slot3,
                                        void* slot4, GetControlValueFn getControlValue,
                                        HostModelFn slot6, HostModelFn slot7, GetTimeFn getTime,
                                        void* slot9, HostModelFn slot10) {
    plugin.host.hostCallbacks = HostCallbacks{slot1, addControl, slot3,   slot4, getControlValue,
                                              slot6, slot7,      getTime, slot9, slot10};
}

ZORBEL_EXPORT void __cdecl assignID(int id) {
    plugin.host.modelId = id;
}

// Registers the controls and, the first time, builds the scene. Without a
// callback table nothing can be registered: that changes nothing and answers
// false, so that a later init works normally. A second init declares the
// controls again through the current table but keeps the one scene.
ZORBEL_EXPORT bool __cdecl init() {
    if (plugin.host.hostCallbacks.addControl == nullptr) {
        return false;
    }
    try {
        registerControls(plugin.host.hostCallbacks);
        if (plugin.scene.sceneSystem == nullptr) {
            buildScene(plugin.scene);
        }
        return true;
    } catch (...) {
        // An exception must never cross into the host.
        return false;
    }
}

// A frame before the callback table or before init has nothing to work on.
ZORBEL_EXPORT void __cdecl redraw_driver(int id, int /*second*/) {
    if (!readyForFrames()) {
        return;
    }
    plugin.host.modelId = id;
    try {
        runFrame(plugin);
    } catch (...) {
        // An exception must never cross into the host.
    }
}
