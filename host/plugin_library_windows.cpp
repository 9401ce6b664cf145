// The plug-in loader on Windows: LoadLibrary and GetProcAddress.

#include <windows.h>

#include <filesystem>
#include <stdexcept>

#include "plugin_library.h"

namespace {

template <typename Function>
void resolveInto(Function& target, HMODULE module, const std::string& path, const char* name) {
    FARPROC symbol = GetProcAddress(module, name);
    if (symbol == nullptr) {
        throw std::runtime_error("plug-in '" + path + "' has no entry point '" + name + "'");
    }
    target = reinterpret_cast<Function>(reinterpret_cast<void*>(symbol));
}

}  // namespace

PluginLibrary::PluginLibrary(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        throw std::runtime_error("plug-in file '" + path + "' does not exist or is not a file");
    }
    // A full path, so that the plug-in's own folder is searched for the
    // libraries it imports (the drawing library beside it).
    const std::string fullPath = std::filesystem::absolute(path, error).string();
    HMODULE module = LoadLibraryExA(fullPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        throw std::runtime_error("cannot load plug-in '" + path + "': Windows error " +
                                 std::to_string(GetLastError()));
    }
    handle_ = module;
    resolveInto(entry_.getExportModelName, module, path, "getExportModelName");
    resolveInto(entry_.patchControl, module, path, "patchControl");
    resolveInto(entry_.assignID, module, path, "assignID");
    resolveInto(entry_.init, module, path, "init");
    resolveInto(entry_.redraw_driver, module, path, "redraw_driver");
}
