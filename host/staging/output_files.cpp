/*
 * Prepares one output directory for a run and hands out temporary paths inside it. The constructor
 * records which directories are missing before it creates them, then proves the result writable.
 * Callers take paths from stage(), write them, and finish with commit(); if that is not reached or
 * throws, the destructor rolls back.
 */
#include "staging/output_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void notWritable(const std::string& directory, const std::string& reason) {
    throw std::runtime_error("output directory '" + directory + "' cannot be written: " + reason);
}

// Creates a file in the directory and removes it again: the one sure test
// that files can be made there (permission bits say little to root).
void probe(const std::string& directory) {
    // O_EXCL below makes the open fail if the name is taken, so the probe cannot open and then
    // delete a file that was already there.
    const std::string path = directory + "/.plugin-host-probe" + temporarySuffix();
    const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
    if (fd < 0) {
        notWritable(directory, std::strerror(errno));
    }
    close(fd);
    unlink(path.c_str());
}

}  // namespace

OutputFiles::OutputFiles(const std::string& directory) : directory_(directory) {
    // "out//" becomes "out", while "/" is kept. A trailing slash would make the walk below list
    // the same directory twice, since the parent of "out/" is "out".
    while (directory_.size() > 1 && directory_.back() == '/') {
        directory_.pop_back();
    }
    std::error_code error;
    // Remember which directories this run creates, so a failure can remove them.
    for (fs::path p = fs::absolute(directory_, error); !p.empty() && !fs::exists(p, error);
         p = p.parent_path()) {
        // Inserting at the front puts parents before children: for a missing "a/b" the list ends
        // up as a, then a/b.
        createdDirectories_.insert(createdDirectories_.begin(), p.string());
        if (p == p.parent_path()) {
            break;
        }
    }
    for (const std::string& created : createdDirectories_) {
        unfinishedDirectories_.emplace_back(created, UnfinishedPath::Kind::Folder);
    }
    try {
        fs::create_directories(directory_, error);
        if (error) {
            notWritable(directory_, error.message());
        }
        if (!fs::is_directory(directory_, error)) {
            notWritable(directory_, "not a directory");
        }
        probe(directory_);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the directories made so far have
        // to be removed here.
        rollBack();
        throw;
    }
}

OutputFiles::~OutputFiles() {
    if (!committed_) {
        rollBack();
    }
}

std::string OutputFiles::stage(const std::string& name) {
    return staged_.emplace_back(directory_ + "/" + name).temporary();
}

std::vector<std::string> OutputFiles::commit() {
    std::vector<std::string> paths;
    for (StagedFile& file : staged_) {
        file.commit();
        paths.push_back(file.path());
    }
    for (UnfinishedPath& directory : unfinishedDirectories_) {
        directory.keep();
    }
    // Set after the last step that can fail on a file, so an exception above leaves the destructor
    // to roll back.
    committed_ = true;
    return paths;
}

std::string OutputFiles::withRealNames(std::string message) const {
    for (const StagedFile& file : staged_) {
        // The search goes on after the inserted path, so a real path that contains the temporary
        // one cannot cause an endless loop.
        for (auto at = message.find(file.temporary()); at != std::string::npos;
             at = message.find(file.temporary(), at + file.path().size())) {
            message.replace(at, file.temporary().size(), file.path());
        }
    }
    return message;
}

void OutputFiles::rollBack() noexcept {
    staged_.clear();  // each removes its temporary
    std::error_code ignored;
    // Deepest first; remove() leaves a directory alone unless it is empty.
    for (auto it = createdDirectories_.rbegin(); it != createdDirectories_.rend(); ++it) {
        // Errors are ignored because this also runs while another exception is on its way out.
        fs::remove(*it, ignored);
    }
    createdDirectories_.clear();
    unfinishedDirectories_.clear();
}
