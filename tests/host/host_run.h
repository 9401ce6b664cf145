#pragma once

#include <string>
#include <vector>

// What one run of the built plugin-host gave.
struct HostRun {
    int exitCode = -1;
    std::string out, err;
};

// Runs plugin-host with the arguments, capturing stdout and stderr.
HostRun runHost(const std::vector<std::string>& arguments);

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end of its life.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// The names in a directory, sorted; empty if it does not exist.
std::vector<std::string> listDirectory(const std::string& path);

// The path of a plug-in built for these tests, e.g. fixtureModule("recording").
std::string fixtureModule(const std::string& name);
