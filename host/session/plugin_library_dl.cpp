#include <dlfcn.h>

#include <stdexcept>

#include "session/plugin_library.h"
#include "session/plugin_loading.h"

namespace {

// The system loader's reason names the file it was given; the user knows it
// as shownAs (path may be a private copy).
std::string shownIn(std::string reason, const std::string& path, const std::string& shownAs) {
    for (auto at = reason.find(path); at != std::string::npos;
         at = reason.find(path, at + shownAs.size())) {
        reason.replace(at, path.size(), shownAs);
    }
    return reason;
}

}  // namespace

PluginLibrary::PluginLibrary(const std::string& path, const std::string& shownAs) {
    requirePluginFile(path, shownAs);
    // A bare file name would make dlopen search the library path instead.
    path_ = path.find('/') == std::string::npos ? "./" + path : path;
    void* handle = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        throw std::runtime_error(
            "cannot load plug-in '" + shownAs +
            "': " + shownIn(reason != nullptr ? reason : "unknown reason", path_, shownAs));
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
