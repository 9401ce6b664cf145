#include "staging/staged_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

std::string temporarySuffix() {
    std::string suffix = ".";
    suffix += std::to_string(getpid());
    suffix += ".partial";
    return suffix;
}

namespace {

std::string temporaryName(const std::string& path) {
    const fs::path real(path);
    return (real.parent_path() / ("." + real.filename().string() + temporarySuffix())).string();
}

}  // namespace

StagedFile::StagedFile(const std::string& path)
    : path_(path),
      temporary_(temporaryName(path)),
      unfinished_(temporary_, UnfinishedPath::Kind::File) {}

StagedFile::~StagedFile() {
    if (!committed_) {
        std::error_code ignored;
        fs::remove(temporary_, ignored);
    }
}

void StagedFile::commit() {
#if defined(_WIN32)
    // Windows' rename() keeps a file already there; this replaces it.
    std::error_code error;
    fs::rename(temporary_, path_, error);
    const std::string reason = error.message();
#else
    const bool error = std::rename(temporary_.c_str(), path_.c_str()) != 0;
    const std::string reason = error ? std::strerror(errno) : "";
#endif
    if (error) {
        throw std::runtime_error("cannot write '" + path_ + "': " + reason);
    }
    unfinished_.keep();
    committed_ = true;
}
