#pragma once

#include <string>

#include "plugin_entry_points.h"

// A plug-in module loaded by the system's loader (dlopen, LoadLibrary) and its entry points
// resolved. The constructor throws std::runtime_error naming the file and what is wrong. The module
// stays loaded for the life of the process: a plug-in keeps its state until it is unloaded, and
// unloading it before exit gains nothing.
class PluginLibrary {
  public:
    explicit PluginLibrary(const std::string& path);
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    const PluginEntryPoints& entry() const { return entry_; }
    // The operating system's handle of the loaded module.
    void* handle() const { return handle_; }

  private:
    PluginEntryPoints entry_;
    void* handle_ = nullptr;
};
