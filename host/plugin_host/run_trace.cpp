#include "plugin_host/run_trace.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "command_line/option_scan.h"
#include "plugin_host/run_files.h"

void RunTrace::replay(Options& options) {
    if (options.replayPath.empty()) {
        return;
    }
    trace_.replayFrom(options.replayPath);
    const int traced = trace_.replayFrames();
    if (!options.framesGiven) {
        options.frames = traced;
    } else if (options.frames > traced) {
        badCommandLine("--frames: " + std::to_string(options.frames) + " is beyond the " +
                       frameCount(traced) + " of the replay trace '" + options.replayPath + "'");
    }
    // The GIF shows the frames at the pace of the clock the plug-in read.
    if (std::isfinite(trace_.replayStep())) {
        options.step = trace_.replayStep();
    }
    if (options.frames < 1 && !options.listControls) {
        throw std::runtime_error("replay trace '" + options.replayPath +
                                 "' holds no frame to play");
    }
    replayedAll_ = options.frames >= traced;
}

void RunTrace::record(const Options& options) {
    if (!options.tracePath.empty()) {
        file_.emplace(options.tracePath);
        trace_.recordInto(file_->temporary(), options.tracePath);
    }
    if (!options.fingerprintsPath.empty()) {
        fingerprints_.emplace(options.fingerprintsPath);
        trace_.fingerprintsInto(fingerprints_->temporary(), options.fingerprintsPath);
    }
}

void RunTrace::finish() {
    if (file_ || fingerprints_) {
        trace_.finish(replayedAll_);
    }
}

void RunTrace::finishWithoutFrames() {
    if (file_ || fingerprints_) {
        trace_.finish(false);
    }
}

void RunTrace::commit() {
    for (std::optional<StagedFile>* staged : {&file_, &fingerprints_}) {
        if (*staged) {
            (*staged)->commit();
        }
    }
}
