#pragma once

#include "host_interface/callback_types.h"

// The five entry points of a model plug-in.
struct PluginEntryPoints {
    void(__cdecl* getExportModelName)(char* buffer) = nullptr;
    PatchControlFn patchControl = nullptr;
    void(__cdecl* assignID)(int id) = nullptr;
    bool(__cdecl* init)() = nullptr;
    void(__cdecl* redraw_driver)(int id, int second) = nullptr;
};
