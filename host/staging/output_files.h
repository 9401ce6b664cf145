#pragma once

#include <deque>
#include <string>
#include <vector>

#include "staging/staged_file.h"
#include "staging/unfinished_paths.h"

// The files of one run, written under temporary names in the output
// directory and given their real names only once all of them are complete.
// Until commit() succeeds, destroying it removes every temporary file and any
// directory it created, so a failed run leaves nothing behind.
class OutputFiles {
  public:
    // Creates the directory (and missing parents) if needed and checks that
    // files can be made in it; throws std::runtime_error if not.
    explicit OutputFiles(const std::string& directory);
    ~OutputFiles();
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    const std::string& directory() const { return directory_; }

    // The temporary path to write the file that is to be called name.
    std::string stage(const std::string& name);

    // Renames every staged file to its real name; gives the real paths.
    std::vector<std::string> commit();

    // message with each temporary path in it replaced by the real one: a
    // writer names the file it writes, the user knows it by its real name.
    std::string withRealNames(std::string message) const;

  private:
    void rollBack() noexcept;

    std::string directory_;
    std::vector<std::string> createdDirectories_;       // deepest last
    std::deque<UnfinishedPath> unfinishedDirectories_;  // the same, for a fault handler
    std::deque<StagedFile> staged_;                     // stays put as it grows
    bool committed_ = false;
};
