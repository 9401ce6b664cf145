// The plug-in loader on Windows: LoadLibrary and GetProcAddress.

#include <windows.h>

#include <filesystem>
#include <stdexcept>

#include "plugin_library.h"
#include "plugin_loading.h"

PluginLibrary::PluginLibrary(const std::string& path) {
    requirePluginFile(path);
    // A full path, so that the plug-in's own folder is searched for the
    // libraries it imports (the drawing library beside it).
    std::error_code error;
    const std::string fullPath = std::filesystem::absolute(path, error).string();
    HMODULE module = LoadLibraryExA(fullPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        throw std::runtime_error("cannot load plug-in '" + path + "': Windows error " +
                                 std::to_string(GetLastError()));
    }
    handle_ = module;
    entry_ = resolveEntryPoints(path, [module](const char* name) {
        return reinterpret_cast<void*>(GetProcAddress(module, name));
    });
}
