#pragma once

#include <memory>
#include <string>

#include "fake_host.h"
#include "session/plugin_copy.h"
#include "session/plugin_library.h"

// The built module, loaded as a host does, by the host's loader. Each
// instance loads a private copy, so every test starts from a fresh load of
// the library. It is never unloaded.
class LoadedPlugin {
  public:
    explicit LoadedPlugin(const std::string& modulePath);

    const PluginEntryPoints& entry() const { return library_->entry(); }

  private:
    PluginCopy copy_;
    std::unique_ptr<PluginLibrary> library_;
};
