#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "staging/output_files.h"

// Files written under temporary names beside their real ones and given their
// real names together by commit(), with plugin-host's OutputFiles for each
// directory. Until commit() succeeds, destroying it removes every one of them
// and any directory made for them: a run that fails leaves nothing behind,
// and no file is ever seen half written.
class StagedFiles {
  public:
    // Makes the file's directory if needed and checks that files can be made
    // there; throws std::runtime_error if not.
    void prepare(const std::string& path);

    // The temporary path to write path's content to; the same path staged
    // again gives the same temporary file.
    std::string stage(const std::string& path);

    // Renames every staged file to its real name; gives the real paths.
    std::vector<std::string> commit();

  private:
    OutputFiles& directoryOf(const std::string& path);

    std::map<std::string, std::unique_ptr<OutputFiles>> directories_;
    std::map<std::string, std::string> temporaries_;  // real path to temporary path
};
