#include "plugin_host/run_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

std::string frameFileName(int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.png", frame);
    return name;
}

std::string frameCount(int frames) {
    return std::to_string(frames) + (frames == 1 ? " frame" : " frames");
}

namespace {

// The number of a frame file's name as frameFileName writes it, or -1.
long frameFileNumber(const std::string& name) {
    constexpr std::size_t kPrefix = 6, kSuffix = 4;  // "frame-", ".png"
    if (name.size() < kPrefix + 4 + kSuffix || name.compare(0, kPrefix, "frame-") != 0 ||
        name.compare(name.size() - kSuffix, kSuffix, ".png") != 0) {
        return -1;
    }
    const std::string digits = name.substr(kPrefix, name.size() - kPrefix - kSuffix);
    if (digits.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    // More digits than a long holds is a frame beyond any run.
    return digits.size() > 9 ? Options::kMaxFrames : std::stol(digits);
}

// Frames of an earlier, longer run would lie beside this run's as if they
// were its own. Removing them would lose a user's files, so the run is
// refused and the user chooses.
void refuseStaleFrames(const Options& options) {
    std::error_code error;
    std::string first;
    long firstNumber = 0;
    int stale = 0;
    for (fs::directory_iterator it(options.outDir, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        const long number = frameFileNumber(name);
        if (number >= options.frames) {
            if (stale++ == 0 || number < firstNumber) {
                first = name;
                firstNumber = number;
            }
        }
    }
    if (stale > 0) {
        throw std::runtime_error(
            "--png-frames: '" + (fs::path(options.outDir) / first).string() + "'" +
            (stale > 1 ? " and " + std::to_string(stale - 1) + " more" : "") +
            " of an earlier run lie beyond this run's " + frameCount(options.frames) +
            " and would pass for its own; remove them or choose another --out");
    }
}

}  // namespace

// What can be known of the files before the plug-in is loaded.
void checkFiles(const Options& options) {
    std::error_code error;
    if (!options.tracePath.empty()) {
        if (fs::is_directory(options.tracePath, error)) {
            throw std::runtime_error("cannot write trace file '" + options.tracePath +
                                     "': " + std::strerror(EISDIR));
        }
        // Also through a link: the same file, not the same name.
        if (!options.replayPath.empty() &&
            fs::equivalent(options.tracePath, options.replayPath, error)) {
            throw std::runtime_error("--trace and --replay name the same file '" +
                                     options.replayPath +
                                     "': the trace written would replace the one replayed");
        }
    }
    if (!options.fingerprintsPath.empty()) {
        if (fs::is_directory(options.fingerprintsPath, error)) {
            throw std::runtime_error("cannot write fingerprints file '" + options.fingerprintsPath +
                                     "': " + std::strerror(EISDIR));
        }
        // The trace written may not exist yet: the same name after links.
        const auto same = [&](const std::string& other) {
            std::error_code ignored;
            return fs::weakly_canonical(options.fingerprintsPath, ignored) ==
                   fs::weakly_canonical(other, ignored);
        };
        for (const std::string* other : {&options.tracePath, &options.replayPath}) {
            if (!other->empty() && same(*other)) {
                throw std::runtime_error(std::string("--fingerprints and ") +
                                         (other == &options.tracePath ? "--trace" : "--replay") +
                                         " name the same file '" + *other + "'");
            }
        }
    }
    if (options.pngFrames) {
        refuseStaleFrames(options);
    }
}
