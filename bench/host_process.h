#pragma once

#include <string>
#include <vector>

// Runs a program with the arguments (argv[0] is the program's path), its
// output discarded, and waits for it; its exit code, or -1 if it could not
// run or did not exit.
int runQuietly(const std::vector<std::string>& argv);

// A fresh folder in the temporary directory (TMPDIR, or /tmp), named after
// the benchmark, removed with everything in it at the end of its life;
// path() is empty if it could not be made (the reason is on stderr).
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::string& name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
};
