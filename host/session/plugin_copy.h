#pragma once

#include <filesystem>
#include <string>

// A copy of a plug-in file under a name never loaded before, in a folder of the caller's choice,
// so that the system's loader maps it anew instead of handing back the module already loaded: a
// fresh load starts from the library's load-time state. The copy is removed when this goes; a
// loaded module's mapping outlives its file (on Windows the file of a loaded module cannot be
// removed and stays behind).
class PluginCopy {
  public:
    // Throws std::runtime_error naming original and the reason.
    PluginCopy(const std::string& original, const std::filesystem::path& folder);
    ~PluginCopy();
    PluginCopy(const PluginCopy&) = delete;
    PluginCopy& operator=(const PluginCopy&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
};
