#include "loaded_plugin.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>

namespace {

template <typename Fn>
void resolve(void* handle, const char* name, Fn& out) {
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) {
        throw std::runtime_error(std::string("missing entry point ") + name);
    }
    out = reinterpret_cast<Fn>(symbol);
}

}  // namespace

LoadedPlugin::LoadedPlugin(const std::string& modulePath) {
    static std::atomic<int> serial{0};
    const std::filesystem::path original(modulePath);
    copyPath_ = (original.parent_path() / ("zorbel-test-" + std::to_string(getpid()) + "-" +
                                           std::to_string(serial++) + ".so"))
                    .string();
    std::filesystem::copy_file(original, copyPath_,
                               std::filesystem::copy_options::overwrite_existing);
    handle_ = dlopen(copyPath_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        std::filesystem::remove(copyPath_);
        throw std::runtime_error(std::string("dlopen failed: ") + dlerror());
    }
    resolve(handle_, "getExportModelName", entry_.getExportModelName);
    resolve(handle_, "patchControl", entry_.patchControl);
    resolve(handle_, "assignID", entry_.assignID);
    resolve(handle_, "init", entry_.init);
    resolve(handle_, "redraw_driver", entry_.redraw_driver);
}

// The module stays loaded: like a host, the test never unloads a plug-in whose
// state (kept until unload by design) would otherwise show up as leaked.
LoadedPlugin::~LoadedPlugin() {
    std::filesystem::remove(copyPath_);
}
