#pragma once

#include <string>
#include <vector>

#include "images/image.h"

// What one run of the built plugin-host gave.
struct HostRun {
    int exitCode = -1;
    std::string out, err;
};

// Runs plugin-host with the arguments, capturing stdout and stderr.
HostRun runHost(const std::vector<std::string>& arguments);

// Runs any program so.
HostRun runProgram(const std::string& program, const std::vector<std::string>& arguments);

// The outputs of plugin-host run with the arguments and "--out FOLDER", made
// once for the build and shared by the tests that read them: the first to ask
// runs plugin-host into the build's folder for such runs while the others
// wait; later ones, in this and later runs of the tests, find the folder
// there as long as plugin-host and the files the arguments name are
// unchanged, and it stays as it is until the process that asked ends. The run
// is that of the call that made the folder (a kept folder's is an empty
// successful run); a failed run's folder is not kept.
struct SharedHostRun {
    std::string folder;
    HostRun run;
};
SharedHostRun sharedHostRun(const std::string& name, const std::vector<std::string>& arguments);

// A PNG file's pixels; a failure of the test if it cannot be read.
Image readPng(const std::string& path);

// The whole content of a file; empty if it cannot be read.
std::string readFile(const std::string& path);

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
