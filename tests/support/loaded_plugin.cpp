#include "loaded_plugin.h"

#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

#if defined(_WIN32)
// A loaded DLL cannot be deleted, and the copies stay loaded until the
// process ends: they go into a folder of this test program's own, and the
// ones its earlier runs left there are deleted before its first load.
// tarvik.dll needs no search: the test program itself imports it, so the
// copy binds to the one already loaded, as the plug-in does in a host.
std::filesystem::path copyFolder(const std::filesystem::path& module) {
    static const std::filesystem::path folder = [&module] {
        wchar_t program[MAX_PATH];
        GetModuleFileNameW(nullptr, program, MAX_PATH);
        std::filesystem::path f =
            module.parent_path() / "module-copies" / std::filesystem::path(program).stem();
        std::error_code ignored;
        std::filesystem::remove_all(f, ignored);
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}
#else
// Beside the original, so that tarvik.so is still found.
std::filesystem::path copyFolder(const std::filesystem::path& module) {
    return module.parent_path();
}
#endif

}  // namespace

LoadedPlugin::LoadedPlugin(const std::string& modulePath)
    : copy_(modulePath, copyFolder(std::filesystem::path(modulePath).make_preferred())),
      library_(std::make_unique<PluginLibrary>(copy_.path(), modulePath)) {}
