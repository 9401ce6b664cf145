/*
 * Carries out one run: sets up the trace, files, plug-in and observer, then plays the frames
 * through OpenGL or against the replayed trace alone. Both ways of playing keep one order: the
 * observer starts before the session is built, the frames are played, the trace is finished, the
 * observer ends, and the files are committed before anything is reported. An exception on the way
 * therefore passes the commit by.
 */
#include "plugin_host/host_run.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "command_line/control_settings.h"
#include "plugin_host/played_frames.h"
#include "plugin_host/run_files.h"
#include "plugin_host/run_observer.h"
#include "plugin_host/run_trace.h"
#include "render/frame_renderer.h"
#include "session/host_session.h"
#include "session/plugin_library.h"
#include "session/stop_signals.h"
#include "trace/traced_calls.h"

namespace {

void reportRendered(const Options& options, const HostSession& session, const RunFiles& files,
                    const ClockSeen& clock) {
    std::FILE* out = files.report();
    const char* folder = files.outDir().c_str();
    std::fprintf(out, "plugin-host: played %s of model '%s' (t = %g to %g); files in %s/:\n",
                 frameCount(options.frames).c_str(), session.modelName().c_str(), clock.first,
                 clock.last, folder);
    std::fprintf(out, "  %s/animation.gif\n  %s/contact-sheet.png\n", folder, folder);
    if (options.pngFrames) {
        std::fprintf(out, "  %s/%s ... %s\n", folder, frameFileName(0, options.frames).c_str(),
                     frameFileName(options.frames - 1, options.frames).c_str());
    }
}

void reportReplayed(const Options& options, const HostSession& session, const RunFiles& files,
                    const ClockSeen& clock) {
    std::fprintf(
        files.report(),
        "plugin-host: replayed %s of model '%s' without OpenGL (t = %g to %g); trace in %s\n",
        frameCount(options.frames).c_str(), session.modelName().c_str(), clock.first, clock.last,
        options.tracePath.c_str());
}

// The frames rendered with OpenGL, as the host or the replayed trace answers
// the plug-in; or, with --list-controls, none.
int playRendered(const Options& options, const PluginLibrary& plugin, RunTrace& trace,
                 RunObserver& observer, RunFiles& files) {
    // The context is current before the plug-in's first call, as in a real host.
    FrameRenderer renderer(options.width, options.height);
    // Building the session runs the plug-in's start-up, so an observer started any later would
    // miss those calls.
    observer.runStarts();
    HostSession session(trace.wrap(plugin.entry()));
    if (!session.initSucceeded()) {
        throw std::runtime_error("plug-in '" + options.pluginPath + "': init returned false");
    }
    applySettings(session, options.settings, "plugin-host");
    if (options.listControls) {
        printControls(session.modelName(), session.controls());
        // This way out plays no frame and skips the observer's end, but still commits, so that
        // whatever trace.record placed among the files is kept.
        trace.finishWithoutFrames();
        files.commit();
        return 0;
    }
    const ClockSeen clock =
        renderFrames(options, renderer, session, trace.boundary(), files, observer);
    trace.finish();
    // Must come before the commit: the bake observer stages and writes its files here. The stop
    // check follows, as the last chance to give up with nothing committed.
    observer.runEnds(renderer.camera(), session.modelName());
    stopIfSignalled();
    files.commit();
    reportRendered(options, session, files, clock);
    observer.report(options.frames, files.report());
    return 0;
}

// --no-render: the replayed trace answers every input and the plug-in's
// calls go nowhere; the trace is the run's one file (with the observer's).
int replayWithoutOpenGL(const Options& options, const PluginLibrary& plugin, RunTrace& trace,
                        RunObserver& observer, RunFiles& files) {
    // No OpenGL context exists on this path, so the calls must be made harmless before the
    // plug-in's first one.
    callNothing();
    observer.runStarts();
    HostSession session(trace.wrap(plugin.entry()));
    const ClockSeen clock = playWithoutRendering(options, session, trace.boundary(), observer);
    trace.finish();
    observer.runEnds(Camera::framingScene(options.width, options.height), session.modelName());
    stopIfSignalled();
    files.commit();
    reportReplayed(options, session, files, clock);
    observer.report(options.frames, files.report());
    return 0;
}

}  // namespace

// Taken by value because trace.replay may change the options; everything after it reads the
// changed copy.
int run(Options options) {
    RunTrace trace;
    // The replayed trace sets the count of frames, and so the frame files.
    trace.replay(options);
    RunFiles files(options);
    const PluginLibrary plugin(options.pluginPath);
    files.open();
    trace.record(options, files);
    // Declared after files and plugin, so it is destroyed before them; the bake observer keeps a
    // reference to files.
    const std::unique_ptr<RunObserver> observer = runObserver(options, files);
    // Has to precede both branches, which run the plug-in's entry as they build the session.
    installBoundaryHooks(plugin.handle());
    return options.noRender ? replayWithoutOpenGL(options, plugin, trace, *observer, files)
                            : playRendered(options, plugin, trace, *observer, files);
}
