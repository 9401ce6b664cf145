#include <dlfcn.h>

#include <stdexcept>

#include "plugin_library.h"
#include "plugin_loading.h"

PluginLibrary::PluginLibrary(const std::string& path, const std::string& shownAs) {
    requirePluginFile(path, shownAs);
    // A bare file name would make dlopen search the library path instead.
    path_ = path.find('/') == std::string::npos ? "./" + path : path;
    void* handle = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        throw std::runtime_error("cannot load plug-in '" + shownAs +
                                 "': " + (reason != nullptr ? reason : "unknown reason"));
    }
    handle_ = handle;
    entry_ = resolveEntryPoints(shownAs, [handle](const char* name) {
        dlerror();
        return dlsym(handle, name);
    });
}

bool PluginLibrary::unload() {
    if (handle_ == nullptr) {
        return true;
    }
    void* handle = handle_;
    handle_ = nullptr;
    entry_ = {};
    if (dlclose(handle) != 0) {
        return false;
    }
    // Still mapped (another handle, or a library that cannot be unloaded) means not fresh.
    if (void* still = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD)) {
        dlclose(still);
        return false;
    }
    return true;
}
