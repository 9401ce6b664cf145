#pragma once

#include <string>

#include "staging/unfinished_paths.h"

// One file written under a temporary name in the folder of its real one
// (".NAME.PID.partial"), and given its real name by commit(). Until then an
// existing file of that name is left as it was; destroying it uncommitted
// removes the temporary.
class StagedFile {
  public:
    explicit StagedFile(const std::string& path);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    const std::string& temporary() const { return temporary_; }
    const std::string& path() const { return path_; }

    // Renames the temporary to the real name; throws std::runtime_error
    // naming the real file and the reason.
    void commit();

  private:
    std::string path_, temporary_;
    UnfinishedPath unfinished_;  // removed by a fault handler until committed
    bool committed_ = false;
};

// ".PID.partial", the end of every temporary name this process makes.
std::string temporarySuffix();
