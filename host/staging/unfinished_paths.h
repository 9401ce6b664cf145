#pragma once

#include <string>

// The temporary files and the folders a run has made and not yet finished
// (given their real names, or kept), listed where a signal handler can reach
// them: when the plug-in crashes, or a stop signal comes while it never
// returns, the handler removes them all with removeUnfinishedPaths() before
// the process ends. Paths are listed and unlisted on one thread.
class UnfinishedPath {
  public:
    enum class Kind { File, Folder };

    // Lists path until this goes or keep() is called.
    UnfinishedPath(std::string path, Kind kind);
    ~UnfinishedPath();
    UnfinishedPath(const UnfinishedPath&) = delete;
    UnfinishedPath& operator=(const UnfinishedPath&) = delete;

    const std::string& path() const { return path_; }

    // Unlists the path: it is finished and stays.
    void keep();

  private:
    friend void removeUnfinishedPaths() noexcept;

    std::string path_;
    Kind kind_;
    bool listed_ = false;
    UnfinishedPath* previous_ = nullptr;
    UnfinishedPath* next_ = nullptr;
};

// Removes every listed file, then every listed folder that is empty, the
// latest made first. Async-signal-safe (unlink, rmdir); does nothing if it
// interrupts a change of the list.
void removeUnfinishedPaths() noexcept;
