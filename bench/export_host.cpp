#include "export_host.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

double ExportHost::controls[kControlCount + 1] = {};
double ExportHost::clock = 0.0;

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& what) {
    std::fprintf(stderr, "export host: %s: %s\n", path.c_str(), what.c_str());
    std::abort();
}

}  // namespace

void ExportHost::addControl(int id, const char*, float, float, float, float defaultValue) {
    if (id >= 1 && id <= kControlCount) {
        controls[id] = defaultValue;
    }
}

double ExportHost::getControlValue(int, int controlId) {
    return controlId >= 1 && controlId <= kControlCount ? controls[controlId] : 0.0;
}

void ExportHost::load() {
    unload();
    for (double& value : controls) {
        value = 0.0;
    }
    clock = 0.0;
    try {
        library_ = std::make_unique<PluginLibrary>(path_);
    } catch (const std::runtime_error& error) {
        fail(path_, error.what());
    }
    const PluginEntryPoints& entry = library_->entry();
    entry.patchControl(nullptr, &addControl, nullptr, nullptr, &getControlValue, &unused, &unused,
                       &getTime, nullptr, &unused);
    entry.assignID(kModelId);
    if (!entry.init()) {
        fail(path_, "init failed");
    }
}

void ExportHost::unload() {
    // With no library held there is nothing to check, so the call load() makes first and the
    // destructor's both pass straight through.
    if (library_ != nullptr && !library_->unload()) {
        fail(path_, "still loaded after unloading, so the next load would not be fresh");
    }
    library_.reset();
}

bool stubGlLoaded() {
    return dlsym(RTLD_DEFAULT, "zorbelStubGl") != nullptr;
}

long long stubGlCalls() {
    const auto calls =
        reinterpret_cast<std::uint64_t (*)()>(dlsym(RTLD_DEFAULT, "zorbelStubGlCalls"));
    // The -1 lets a caller tell a missing recorder from one that has counted 0 calls.
    return calls == nullptr ? -1 : static_cast<long long>(calls());
}

unsigned long long stubGlDigest() {
    const auto digest =
        reinterpret_cast<std::uint64_t (*)()>(dlsym(RTLD_DEFAULT, "zorbelStubGlDigest"));
    return digest == nullptr ? 0 : digest();
}
