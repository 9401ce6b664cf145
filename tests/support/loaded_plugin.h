#pragma once

#include <string>

#include "fake_host.h"

// The built module, loaded as a host does (dlopen, or LoadLibrary on
// Windows). Each instance loads a private copy, so every test starts from a
// fresh load of the library. It is never unloaded.
class LoadedPlugin {
  public:
    explicit LoadedPlugin(const std::string& modulePath);
    ~LoadedPlugin();
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    const PluginEntryPoints& entry() const { return entry_; }

  private:
    std::string copyPath_;
    void* handle_ = nullptr;
    PluginEntryPoints entry_{};
};
