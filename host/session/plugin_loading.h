#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "session/plugin_entry_points.h"

// What the loader's two platforms (plugin_library_dl.cpp, plugin_library_win32.cpp) share: the
// check before loading and the entry points looked up by name. Errors name shownAs, the user's
// file.

inline void requirePluginFile(const std::string& path, const std::string& shownAs) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        throw std::runtime_error("plug-in file '" + shownAs + "' does not exist or is not a file");
    }
}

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
