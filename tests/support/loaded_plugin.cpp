#include "loaded_plugin.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

#if defined(_WIN32)
// Whether the process with this id (a folder's name) still runs.
bool processRuns(const std::string& id) {
    char* end = nullptr;
    const unsigned long number = std::strtoul(id.c_str(), &end, 10);
    if (id.empty() || *end != '\0') {
        return false;
    }
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(number));
    if (process == nullptr) {
        return false;
    }
    const bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return runs;
}

// The entries of a folder, listed before any is removed.
std::vector<std::filesystem::path> entries(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        found.push_back(entry->path());
    }
    return found;
}

// A loaded DLL cannot be deleted, and the copies stay loaded until the
// process ends: they go into a folder of this process's own, named by its id,
// beside those of the other processes of this test program (one per test
// case, run side by side). Before its first load, a process deletes the
// folders of the ones that have ended, unless another is doing so already.
// tarvik.dll needs no search: the test program itself imports it, so the
// copy binds to the one already loaded, as the plug-in does in a host.
std::filesystem::path copyFolder(const std::filesystem::path& module) {
    static const std::filesystem::path folder = [&module] {
        wchar_t program[MAX_PATH];
        GetModuleFileNameW(nullptr, program, MAX_PATH);
        const std::filesystem::path programFolder =
            module.parent_path() / "module-copies" / std::filesystem::path(program).stem();
        std::filesystem::create_directories(programFolder);
        // Held open without sharing while one process deletes.
        const std::filesystem::path lockName = programFolder / "deleting";
        const HANDLE lock = CreateFileW(lockName.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        std::error_code ignored;
        if (lock != INVALID_HANDLE_VALUE) {
            for (const std::filesystem::path& ended : entries(programFolder)) {
                if (ended == lockName || processRuns(ended.filename().string())) {
                    continue;
                }
                for (const std::filesystem::path& copy : entries(ended)) {
                    std::filesystem::remove(copy, ignored);
                }
                std::filesystem::remove(ended, ignored);
            }
            CloseHandle(lock);
        }
        // What an ended process of the same id left in it goes too.
        const std::filesystem::path own = programFolder / std::to_string(GetCurrentProcessId());
        for (const std::filesystem::path& copy : entries(own)) {
            std::filesystem::remove(copy, ignored);
        }
        std::filesystem::create_directories(own);
        return own;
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
