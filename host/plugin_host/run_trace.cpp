/*
 * Connects a run's options to its boundary trace. replay rewrites the frame count and step in the
 * options, so it has to run before anything that relies on them; record directs the trace's output
 * to staged paths.
 */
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
        // A trace without a finite step leaves the step of the options as it was.
        options.step = trace_.replayStep();
    }
    if (options.frames < 1 && !options.listControls) {
        throw std::runtime_error("replay trace '" + options.replayPath +
                                 "' holds no frame to play");
    }
    // Playing 10 of 30 traced frames makes this false, and finish passes that on to the trace.
    replayedAll_ = options.frames >= traced;
}

void RunTrace::record(const Options& options, RunFiles& files) {
    if (!options.tracePath.empty()) {
        trace_.recordInto(files.stagePath(options.tracePath), options.tracePath);
    }
    if (!options.fingerprintsPath.empty()) {
        trace_.fingerprintsInto(files.stagePath(options.fingerprintsPath),
                                options.fingerprintsPath);
    }
}

void RunTrace::finish() {
    trace_.finish(replayedAll_);
}

void RunTrace::finishWithoutFrames() {
    trace_.finish(false);
}
