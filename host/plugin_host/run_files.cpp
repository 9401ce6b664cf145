#include "plugin_host/run_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "session/stop_signals.h"

#if !defined(_WIN32)
#include "bake/baked_files.h"
#endif

namespace fs = std::filesystem;

namespace {

constexpr int kMinDigits = 4;

int digitsOf(int frames) {
    return std::max(kMinDigits, static_cast<int>(std::to_string(frames).size()));
}

// The number of a frame file's name as frameFileName writes it, and its count
// of digits, or -1.
long frameFileNumber(const std::string& name, int& digits) {
    constexpr std::size_t kPrefix = 6, kSuffix = 4;  // "frame-", ".png"
    if (name.size() < kPrefix + kMinDigits + kSuffix || name.compare(0, kPrefix, "frame-") != 0 ||
        name.compare(name.size() - kSuffix, kSuffix, ".png") != 0) {
        return -1;
    }
    const std::string number = name.substr(kPrefix, name.size() - kPrefix - kSuffix);
    if (number.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    digits = static_cast<int>(number.size());
    // More digits than a long holds is a frame beyond any run.
    return number.size() > 9 ? Options::kMaxFrames : std::stol(number);
}

}  // namespace

std::string frameFileName(int frame, int frames) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%0*d.png", digitsOf(frames), frame);
    return name;
}

std::string frameCount(int frames) {
    return std::to_string(frames) + (frames == 1 ? " frame" : " frames");
}

RunFiles::RunFiles(const Options& options) : outDir_(options.outDir) {
    while (outDir_.size() > 1 && outDir_.back() == '/') {
        outDir_.pop_back();
    }
    // --list-controls plays no frame and writes only the trace; --no-render
    // writes no picture.
    if (!options.listControls && !options.noRender) {
        expectPictures(options);
    }
    if (!options.tracePath.empty()) {
        files_.expect(options.tracePath, "trace file", "--trace");
    }
    if (!options.fingerprintsPath.empty()) {
        files_.expect(options.fingerprintsPath, "fingerprints file", "--fingerprints");
    }
    if (!options.gltfPath.empty() && !options.listControls) {
#if !defined(_WIN32)
        checkBakedFileName(options.gltfPath, ".glb", "--gltf");
#endif
        files_.expect(options.gltfPath, "glTF file", "--gltf");
    }
    if (!options.htmlPath.empty() && !options.listControls) {
#if !defined(_WIN32)
        checkBakedFileName(options.htmlPath, ".html", "--html");
#endif
        files_.expect(options.htmlPath, "web page", "--html");
    }
    refuseOutputOnto(options.replayPath, "--replay");
    refuseOutputOnto(options.pluginPath, "the plug-in");
}

void RunFiles::expectPictures(const Options& options) {
    files_.expectFolder(outDir_);
    files_.expect(outPath("animation.gif"), "GIF file", "--out");
    files_.expect(outPath("contact-sheet.png"), "PNG file", "--out");
    if (options.pngFrames) {
        refuseStaleFrames(options);
        for (int frame = 0; frame < options.frames; ++frame) {
            files_.expect(outPath(frameFileName(frame, options.frames)), "PNG file",
                          "--png-frames");
        }
    }
}

// Frames of an earlier run, longer or numbered with another count of digits,
// would lie beside this run's as if they were its own. Removing them would
// lose a user's files, so the run is refused and the user chooses.
void RunFiles::refuseStaleFrames(const Options& options) const {
    std::error_code error;
    std::string first;
    long firstNumber = 0;
    bool firstBeyond = false;
    int stale = 0;
    const int digits = digitsOf(options.frames);
    for (fs::directory_iterator it(outDir_, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        int width = 0;
        const long number = frameFileNumber(name, width);
        const bool beyond = number >= options.frames;
        if (number >= 0 && (beyond || width != digits)) {
            if (stale++ == 0 || number < firstNumber) {
                first = name;
                firstNumber = number;
                firstBeyond = beyond;
            }
        }
    }
    if (stale > 0) {
        throw std::runtime_error(
            "--png-frames: '" + (fs::path(outDir_) / first).string() + "'" +
            (stale > 1 ? " and " + std::to_string(stale - 1) + " more" : "") +
            " of an earlier run " +
            (firstBeyond ? "lie beyond this run's " : "are numbered unlike this run's ") +
            frameCount(options.frames) +
            " and would pass for its own; remove them or choose another --out");
    }
}

// A file the run reads is no file it writes.
void RunFiles::refuseOutputOnto(const std::string& input, const std::string& what) const {
    if (input.empty()) {
        return;
    }
    const std::string by = files_.writerOf(input);
    if (!by.empty()) {
        throw std::runtime_error(by + " and " + what + " name the same file '" + input +
                                 "': the file written would replace the one read");
    }
}

void RunFiles::open() {
    files_.open(stopIfSignalled);
}
