#include "loaded_plugin.h"

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace {

#if defined(_WIN32)
// A loaded DLL cannot be deleted, and the copies stay loaded until the
// process ends: they go into a folder of this test program's own, and the
// ones its earlier runs left there are deleted before its first load.
std::filesystem::path copyFolder(const std::filesystem::path& moduleFolder) {
    static const std::filesystem::path folder = [&moduleFolder] {
        wchar_t program[MAX_PATH];
        GetModuleFileNameW(nullptr, program, MAX_PATH);
        std::filesystem::path f =
            moduleFolder / "module-copies" / std::filesystem::path(program).stem();
        std::error_code ignored;
        std::filesystem::remove_all(f, ignored);
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

std::filesystem::path copyPathFor(const std::filesystem::path& original, int serial) {
    return copyFolder(original.parent_path()) / ("zorbel-test-" + std::to_string(serial) + ".dll");
}

// tarvik.dll needs no search: the test program itself imports it, so the
// copy binds to the one already loaded, as the plug-in does in a host.
void* openModule(const std::filesystem::path& path, std::string& error) {
    HMODULE module = LoadLibraryW(path.c_str());
    if (module == nullptr) {
        error = "LoadLibrary failed: Windows error " + std::to_string(GetLastError());
    }
    return module;
}

void* findSymbol(void* module, const char* name) {
    // Through the generic function pointer type, which converts to any other.
    const auto symbol =
        reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(module), name));
    return reinterpret_cast<void*>(symbol);
}
#else
// Beside the original, so that tarvik.so is still found.
std::filesystem::path copyPathFor(const std::filesystem::path& original, int serial) {
    return original.parent_path() /
           ("zorbel-test-" + std::to_string(getpid()) + "-" + std::to_string(serial) + ".so");
}

void* openModule(const std::filesystem::path& path, std::string& error) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        error = std::string("dlopen failed: ") + dlerror();
    }
    return handle;
}

void* findSymbol(void* handle, const char* name) {
    return dlsym(handle, name);
}
#endif

template <typename Fn>
void resolve(void* handle, const char* name, Fn& out) {
    void* symbol = findSymbol(handle, name);
    if (symbol == nullptr) {
        throw std::runtime_error(std::string("missing entry point ") + name);
    }
    out = reinterpret_cast<Fn>(symbol);
}

}  // namespace

LoadedPlugin::LoadedPlugin(const std::string& modulePath) {
    static std::atomic<int> serial{0};
    const std::filesystem::path original = std::filesystem::path(modulePath).make_preferred();
    const std::filesystem::path copy = copyPathFor(original, serial++);
    copyPath_ = copy.string();
    std::filesystem::copy_file(original, copy, std::filesystem::copy_options::overwrite_existing);
    std::string error;
    handle_ = openModule(copy, error);
    if (handle_ == nullptr) {
        std::filesystem::remove(copy);
        throw std::runtime_error(error);
    }
    resolve(handle_, "getExportModelName", entry_.getExportModelName);
    resolve(handle_, "patchControl", entry_.patchControl);
    resolve(handle_, "assignID", entry_.assignID);
    resolve(handle_, "init", entry_.init);
    resolve(handle_, "redraw_driver", entry_.redraw_driver);
}

// The module stays loaded: like a host, the test never unloads a plug-in whose
// state (kept until unload by design) would otherwise show up as leaked. On
// Windows its file cannot go while it is loaded (see copyFolder).
LoadedPlugin::~LoadedPlugin() {
    std::error_code ignored;
    std::filesystem::remove(copyPath_, ignored);
}
