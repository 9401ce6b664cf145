#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>

#include "session/plugin_entry_points.h"

// What the loader's two platforms (plugin_library_dl.cpp, plugin_library_win32.cpp) share: the
// entry points looked up by name. Errors name shownAs, the user's file. (The check of the file
// before loading is plugin_file_check.h.)

// lookUp(name) gives the symbol's address, or null where the module has none.
template <typename LookUp>
PluginEntryPoints resolveEntryPoints(const std::string& path, LookUp lookUp) {
    const auto resolve = [&](auto& target, const char* name) {
        void* symbol = lookUp(name);
        if (symbol == nullptr) {
            throw std::runtime_error("plug-in '" + path + "' has no entry point '" + name + "'");
        }
        target = reinterpret_cast<std::remove_reference_t<decltype(target)>>(symbol);
    };
    PluginEntryPoints entry;
    resolve(entry.getExportModelName, "getExportModelName");
    resolve(entry.patchControl, "patchControl");
    resolve(entry.assignID, "assignID");
    resolve(entry.init, "init");
    resolve(entry.redraw_driver, "redraw_driver");
    return entry;
}
