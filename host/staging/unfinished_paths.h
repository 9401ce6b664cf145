#pragma once

#include <string>

// The temporary files and the folders a run has made and not yet finished
// (given their real names, or kept), listed where a signal handler can reach
// them: when the plug-in crashes, or a stop signal comes while it never
// returns, the handler removes them all with removeUnfinishedPaths() before
// the process ends. Paths are listed and unlisted on one thread; a file may
// be written on another (UnfinishedWrite).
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

// A listed file being made and written on a thread other than the one that
// lists it (a frame's picture, by a worker), from before the file is made
// until it is closed. The removal below waits for such writes to end (half
// a second at most: by then each has made its file, which is then removed),
// and once it has begun none starts: the constructor throws instead, so
// that no file is made after the removal has passed its name.
class UnfinishedWrite {
  public:
    UnfinishedWrite();
    ~UnfinishedWrite();
    UnfinishedWrite(const UnfinishedWrite&) = delete;
    UnfinishedWrite& operator=(const UnfinishedWrite&) = delete;
};

// Removes every listed file, then every listed folder that is empty, the
// latest made first. Async-signal-safe (unlink, rmdir, nanosleep); does
// nothing if it interrupts a change of the list. For a handler that ends
// the process: no file is written on another thread after it.
void removeUnfinishedPaths() noexcept;
