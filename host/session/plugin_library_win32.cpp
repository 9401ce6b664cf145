// The plug-in loader on Windows: LoadLibrary and GetProcAddress.

#include <windows.h>

#include <filesystem>
#include <stdexcept>

#include "session/plugin_library.h"
#include "session/plugin_loading.h"

PluginLibrary::PluginLibrary(const std::string& path, const std::string& shownAs) {
    requirePluginFile(path, shownAs);
    // A full path, so that the plug-in's own folder is searched for the
    // libraries it imports (the drawing library beside it).
    std::error_code error;
    path_ = std::filesystem::absolute(path, error).string();
    HMODULE module = LoadLibraryExA(path_.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        throw std::runtime_error("cannot load plug-in '" + shownAs + "': Windows error " +
                                 std::to_string(GetLastError()));
    }
    handle_ = module;
    entry_ = resolveEntryPoints(shownAs, [module](const char* name) {
        return reinterpret_cast<void*>(GetProcAddress(module, name));
    });
}

bool PluginLibrary::unload() {
    if (handle_ == nullptr) {
        return true;
    }
    HMODULE module = static_cast<HMODULE>(handle_);
    handle_ = nullptr;
    entry_ = {};
    return FreeLibrary(module) != 0 && GetModuleHandleA(path_.c_str()) == nullptr;
}
