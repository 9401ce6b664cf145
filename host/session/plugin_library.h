#pragma once

#include <string>

#include "session/plugin_entry_points.h"

// A plug-in module loaded by the system's loader (dlopen, LoadLibrary) and its entry points
// resolved: the one loader of the host, the viewer, the tests and the benchmarks. The constructor
// throws std::runtime_error naming the file and what is wrong. The module stays loaded for the life
// of the process: a plug-in keeps its state until it is unloaded, and unloading it before exit
// gains nothing.
class PluginLibrary {
  public:
    explicit PluginLibrary(const std::string& path) : PluginLibrary(path, path) {}
    // Loads path; errors name shownAs, the file the user knows (path may be a private copy).
    PluginLibrary(const std::string& path, const std::string& shownAs);
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    const PluginEntryPoints& entry() const { return entry_; }
    // The operating system's handle of the loaded module.
    void* handle() const { return handle_; }

    // Unloads the module now, which no host does: for benchmarks that time fresh loads. False if
    // the system's loader refused or kept the module mapped (the next load would not be fresh).
    bool unload();

  private:
    std::string path_;  // as loaded
    PluginEntryPoints entry_;
    void* handle_ = nullptr;
};
