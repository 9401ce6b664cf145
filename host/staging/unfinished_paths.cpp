#include "staging/unfinished_paths.h"

#include <atomic>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// The newest first, so that a folder made inside another comes before it.
UnfinishedPath* newest = nullptr;
// Set while the list changes: a handler that interrupts the change leaves it be.
std::atomic<bool> changing{false};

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

void removeUnfinishedPaths() noexcept {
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
