#pragma once

#include <string>

// Callback types the host hands to the plug-in; all use C linkage.
extern "C" {
using AddControlFn = void (*)(int controlId, const char* label, float minimum, float maximum,
                              float step, float defaultValue);
using GetControlValueFn = double (*)(int modelId, int controlId);
using GetTimeFn = double (*)();
using ModelCallbackFn = void (*)(int modelId, int value);
// Ten pointer-sized slots; 2, 5 and 8 are the ones the plug-in calls.
using PatchControlFn = void (*)(void*, AddControlFn, void*, void*, GetControlValueFn,
                                ModelCallbackFn, ModelCallbackFn, GetTimeFn, void*,
                                ModelCallbackFn);
}

// The five entry points of a model plug-in.
struct PluginEntryPoints {
    void (*getExportModelName)(char* buffer) = nullptr;
    PatchControlFn patchControl = nullptr;
    void (*assignID)(int id) = nullptr;
    bool (*init)() = nullptr;
    void (*redraw_driver)(int id, int second) = nullptr;
};

// A plug-in module loaded with dlopen and its entry points resolved. The
// constructor throws std::runtime_error naming the file and what is wrong.
// The module stays loaded for the life of the process: a plug-in keeps its
// state until it is unloaded, and unloading it before exit gains nothing.
class PluginLibrary {
  public:
    explicit PluginLibrary(const std::string& path);
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    const PluginEntryPoints& entry() const { return entry_; }

  private:
    PluginEntryPoints entry_;
};
