/*
 * Turns a path into a loaded plug-in: it checks the file, opens it with dlopen, then fills entry_
 * by looking up five names with dlsym. Each lookup passes through resolveInto to resolve, which
 * throws on a null symbol. A constructed object therefore has all five pointers set.
 */
#include "plugin_library.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>

namespace {

void* resolve(void* handle, const std::string& path, const char* name) {
    dlerror();
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) {
        throw std::runtime_error("plug-in '" + path + "' has no entry point '" + name + "'");
    }
    return symbol;
}

// Function is deduced from the target field, so the cast follows its declared type; dlsym cannot
// check the signature.
template <typename Function>
void resolveInto(Function& target, void* handle, const std::string& path, const char* name) {
    target = reinterpret_cast<Function>(resolve(handle, path, name));
}

}  // namespace

PluginLibrary::PluginLibrary(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        throw std::runtime_error("plug-in file '" + path + "' does not exist or is not a file");
    }
    // A bare file name would make dlopen search the library path instead.
    const std::string loadPath = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW makes an unresolved function fail here, not at its first call.
    void* handle = dlopen(loadPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        throw std::runtime_error("cannot load plug-in '" + path +
                                 "': " + (reason != nullptr ? reason : "unknown reason"));
    }
    handle_ = handle;
    resolveInto(entry_.getExportModelName, handle, path, "getExportModelName");
    resolveInto(entry_.patchControl, handle, path, "patchControl");
    resolveInto(entry_.assignID, handle, path, "assignID");
    resolveInto(entry_.init, handle, path, "init");
    resolveInto(entry_.redraw_driver, handle, path, "redraw_driver");
}
