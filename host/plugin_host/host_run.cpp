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
#include "staging/output_files.h"
#include "trace/traced_calls.h"

namespace {

void reportRendered(const Options& options, const HostSession& session, const OutputFiles& files,
                    const ClockSeen& clock) {
    std::printf("plugin-host: played %s of model '%s' (t = %g to %g); files in %s/:\n",
                frameCount(options.frames).c_str(), session.modelName().c_str(), clock.first,
                clock.last, files.directory().c_str());
    std::printf("  %s/animation.gif\n  %s/contact-sheet.png\n", files.directory().c_str(),
                files.directory().c_str());
    if (options.pngFrames) {
        std::printf("  %s/%s ... %s\n", files.directory().c_str(), frameFileName(0).c_str(),
                    frameFileName(options.frames - 1).c_str());
    }
}

void reportReplayed(const Options& options, const HostSession& session, const ClockSeen& clock) {
    std::printf(
        "plugin-host: replayed %s of model '%s' without OpenGL (t = %g to %g); trace in %s\n",
        frameCount(options.frames).c_str(), session.modelName().c_str(), clock.first, clock.last,
        options.tracePath.c_str());
}

// The frames rendered with OpenGL, as the host or the replayed trace answers
// the plug-in; or, with --list-controls, none.
int playRendered(const Options& options, const PluginLibrary& plugin, RunTrace& trace,
                 RunObserver& observer) {
    // The context is current before the plug-in's first call, as in a real host.
    FrameRenderer renderer(options.width, options.height);
    observer.runStarts();
    HostSession session(trace.wrap(plugin.entry()));
    if (!session.initSucceeded()) {
        throw std::runtime_error("plug-in '" + options.pluginPath + "': init returned false");
    }
    applySettings(session, options.settings, "plugin-host");
    if (options.listControls) {
        printControls(session.modelName(), session.controls());
        trace.finishWithoutFrames();
        trace.commit();
        return 0;
    }
    OutputFiles files(options.outDir);
    const ClockSeen clock =
        renderFrames(options, renderer, session, trace.boundary(), files, observer);
    trace.finish();
    observer.runEnds(renderer.camera(), session.modelName());
    stopIfSignalled();
    files.commit();
    trace.commit();
    observer.commit();
    reportRendered(options, session, files, clock);
    observer.report(options.frames);
    return 0;
}

// --no-render: the replayed trace answers every input and the plug-in's
// calls go nowhere; the trace is the run's one file (with the observer's).
int replayWithoutOpenGL(const Options& options, const PluginLibrary& plugin, RunTrace& trace,
                        RunObserver& observer) {
    callNothing();
    observer.runStarts();
    HostSession session(trace.wrap(plugin.entry()));
    const ClockSeen clock = playWithoutRendering(options, session, trace.boundary(), observer);
    trace.finish();
    observer.runEnds(Camera::framingScene(options.width, options.height), session.modelName());
    stopIfSignalled();
    trace.commit();
    observer.commit();
    reportReplayed(options, session, clock);
    observer.report(options.frames);
    return 0;
}

}  // namespace

int run(Options options) {
    checkFiles(options);
    const PluginLibrary plugin(options.pluginPath);
    RunTrace trace;
    trace.replay(options);
    trace.record(options);
    const std::unique_ptr<RunObserver> observer = runObserver(options);
    installBoundaryHooks(plugin.handle());
    return options.noRender ? replayWithoutOpenGL(options, plugin, trace, *observer)
                            : playRendered(options, plugin, trace, *observer);
}
