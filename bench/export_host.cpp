#include "export_host.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "plugin_loading.h"

double ExportHost::controls[kControlCount + 1] = {};
double ExportHost::clock = 0.0;

namespace {

[[noreturn]] void fail(const std::string& path, const char* what) {
    const char* why = dlerror();
    std::fprintf(stderr, "export host: %s: %s%s%s\n", path.c_str(), what, why ? ": " : "",
                 why ? why : "");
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
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        fail(path_, "dlopen failed");
    }
    try {
        entry_ =
            resolveEntryPoints(path_, [this](const char* name) { return dlsym(handle_, name); });
    } catch (const std::runtime_error& error) {
        fail(path_, error.what());
    }
    entry_.patchControl(nullptr, &addControl, nullptr, nullptr, &getControlValue, &unused, &unused,
                        &getTime, nullptr, &unused);
    entry_.assignID(kModelId);
    if (!entry_.init()) {
        fail(path_, "init failed");
    }
}

void ExportHost::unload() {
    if (handle_ == nullptr) {
        return;
    }
    if (dlclose(handle_) != 0) {
        fail(path_, "dlclose failed");
    }
    handle_ = nullptr;
    entry_ = {};
    // Still mapped means the next load would not be fresh.
    if (void* still = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD)) {
        dlclose(still);
        fail(path_, "still loaded after dlclose, so the next load would not be fresh");
    }
}

bool stubGlLoaded() {
    return dlsym(RTLD_DEFAULT, "zorbelStubGl") != nullptr;
}

long long stubGlCalls() {
    const auto calls =
        reinterpret_cast<std::uint64_t (*)()>(dlsym(RTLD_DEFAULT, "zorbelStubGlCalls"));
    return calls == nullptr ? -1 : static_cast<long long>(calls());
}

unsigned long long stubGlDigest() {
    const auto digest =
        reinterpret_cast<std::uint64_t (*)()>(dlsym(RTLD_DEFAULT, "zorbelStubGlDigest"));
    return digest == nullptr ? 0 : digest();
}
