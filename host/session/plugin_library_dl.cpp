#include "plugin_library.h"

#include <dlfcn.h>

#include <stdexcept>

#include "plugin_loading.h"

PluginLibrary::PluginLibrary(const std::string& path) {
    requirePluginFile(path);
    // A bare file name would make dlopen search the library path instead.
    const std::string loadPath = path.find('/') == std::string::npos ? "./" + path : path;
    void* handle = dlopen(loadPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        throw std::runtime_error("cannot load plug-in '" + path +
                                 "': " + (reason != nullptr ? reason : "unknown reason"));
    }
    handle_ = handle;
    entry_ = resolveEntryPoints(path, [handle](const char* name) {
        dlerror();
        return dlsym(handle, name);
    });
}
