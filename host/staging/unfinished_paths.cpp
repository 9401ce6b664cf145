#include "staging/unfinished_paths.h"

#include <atomic>
#include <stdexcept>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <time.h>
#include <unistd.h>
#endif

namespace {

// The newest first, so that a folder made inside another comes before it.
UnfinishedPath* newest = nullptr;
// Set while the list changes: a handler that interrupts the change leaves it be.
std::atomic<bool> changing{false};

// The writes on other threads in progress, and whether the removal has begun.
// Each side stores, then loads what the other stores (sequentially
// consistent): either the write sees the removal and makes no file, or the
// removal sees the write and waits for it.
std::atomic<int> writing{0};
std::atomic<bool> removing{false};

constexpr int kWriteWaits = 500;  // of a millisecond each

void waitAMillisecond() {
#if defined(_WIN32)
    Sleep(1);
#else
    const timespec millisecond = {0, 1000 * 1000};
    nanosleep(&millisecond, nullptr);
#endif
}

void removePath(const char* path, bool folder) {
#if defined(_WIN32)
    // A file still open cannot be removed on Windows: that one stays.
    folder ? RemoveDirectoryA(path) : DeleteFileA(path);
#else
    folder ? rmdir(path) : unlink(path);
#endif
}

}  // namespace

UnfinishedPath::UnfinishedPath(std::string path, Kind kind) : path_(std::move(path)), kind_(kind) {
    changing = true;
    next_ = newest;
    if (newest != nullptr) {
        newest->previous_ = this;
    }
    newest = this;
    listed_ = true;
    changing = false;
}

UnfinishedPath::~UnfinishedPath() {
    keep();
}

void UnfinishedPath::keep() {
    if (!listed_) {
        return;
    }
    changing = true;
    (previous_ != nullptr ? previous_->next_ : newest) = next_;
    if (next_ != nullptr) {
        next_->previous_ = previous_;
    }
    previous_ = next_ = nullptr;
    listed_ = false;
    changing = false;
}

UnfinishedWrite::UnfinishedWrite() {
    writing.fetch_add(1);
    if (removing.load()) {
        writing.fetch_sub(1);
        throw std::runtime_error("the run is ending: no file is written now");
    }
}

UnfinishedWrite::~UnfinishedWrite() {
    writing.fetch_sub(1);
}

void removeUnfinishedPaths() noexcept {
    removing.store(true);
    for (int wait = 0; wait < kWriteWaits && writing.load() > 0; ++wait) {
        waitAMillisecond();
    }
    if (changing) {
        return;
    }
    for (const bool folders : {false, true}) {
        for (const UnfinishedPath* p = newest; p != nullptr; p = p->next_) {
            if ((p->kind_ == UnfinishedPath::Kind::Folder) == folders) {
                removePath(p->path_.c_str(), folders);
            }
        }
    }
}
