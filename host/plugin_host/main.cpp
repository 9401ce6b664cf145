// plugin-host: plays a model plug-in headless and renders its animation.

#include <unistd.h>
#if defined(_WIN32)
#include <float.h>
#endif

#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "command_line/command_line.h"
#include "command_line/control_settings.h"
#include "images/contact_sheet.h"
#include "images/gif_writer.h"
#include "images/png_writer.h"
#include "plugin_host/bake_option.h"
#include "plugin_host/run_files.h"
#include "render/frame_renderer.h"
#include "session/host_session.h"
#include "session/plugin_library.h"
#include "session/stop_signals.h"
#include "session/timeline.h"
#include "staging/output_files.h"
#include "staging/staged_file.h"
#include "trace/boundary_trace.h"
#include "trace/traced_calls.h"

namespace {

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// The clock the plug-in read in the frames played: with a replay that is
// the replayed trace's, not the host's.
struct ClockSeen {
    double first = 0, last = 0;

    void frame(int number, double hostTime, const BoundaryTrace& trace) {
        const double seen = std::isnan(trace.frameClock()) ? hostTime : trace.frameClock();
        if (number == 0) {
            first = seen;
        }
        last = seen;
    }
};

// Plays every frame into the staged files: the GIF and any frame PNGs as they
// come, the contact sheet once its frames are all in.
ClockSeen render(const Options& options, FrameRenderer& renderer, HostSession& session,
                 const BoundaryTrace& trace, OutputFiles& files, DrawRecorder* recorder) {
    GifWriter gif(files.stage("animation.gif"), options.width, options.height, options.step);
    const std::vector<int> sheetFrames = ContactSheet::chooseFrames(options.frames);
    std::size_t nextSheetFrame = 0;
    ContactSheet sheet;
    ClockSeen clock;
    // On a terminal the progress line counts up in place; elsewhere one line.
    const bool terminal = isatty(STDERR_FILENO) != 0;
    if (!terminal) {
        std::fprintf(stderr, "plugin-host: rendering %s\n", frameCount(options.frames).c_str());
    }
    for (Timeline timeline(options.start, options.step); timeline.frame() < options.frames;
         timeline.advance()) {
        stopIfSignalled();
        const int frame = timeline.frame();
        const double time = timeline.time();
        const Image picture = renderer.render(
            [&] { recordFrame(recorder, time, [&] { session.drawFrame(time, frame); }); });
        clock.frame(frame, time, trace);
        gif.addFrame(picture);
        if (options.pngFrames) {
            writePng(files.stage(frameFileName(frame)), picture);
        }
        if (nextSheetFrame < sheetFrames.size() && sheetFrames[nextSheetFrame] == frame) {
            sheet.add(picture,
                      "frame " + std::to_string(frame) + "  t=" + format("%g", clock.last));
            ++nextSheetFrame;
        }
        if (terminal) {
            std::fprintf(stderr, "\rplugin-host: rendering frame %d of %d", frame + 1,
                         options.frames);
        }
    }
    if (terminal) {
        std::fputc('\n', stderr);
    }
    gif.close();
    writePng(files.stage("contact-sheet.png"), sheet.compose());
    return clock;
}

void report(const Options& options, const HostSession& session, const OutputFiles& files,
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

// The frames with every input of the plug-in from the replayed trace and
// its calls going nowhere: all it does is in the trace.
ClockSeen playWithoutRendering(const Options& options, HostSession& session,
                               const BoundaryTrace& trace, DrawRecorder* recorder) {
    ClockSeen clock;
    for (Timeline timeline(options.start, options.step); timeline.frame() < options.frames;
         timeline.advance()) {
        stopIfSignalled();
        recordFrame(recorder, timeline.time(),
                    [&] { session.drawFrame(timeline.time(), timeline.frame()); });
        clock.frame(timeline.frame(), timeline.time(), trace);
    }
    return clock;
}

// A replay plays the replayed trace's frames, or fewer, at its clock.
void takeReplayedFrames(Options& options, const BoundaryTrace& trace) {
    const int traced = trace.replayFrames();
    if (!options.framesGiven) {
        options.frames = traced;
    } else if (options.frames > traced) {
        badCommandLine("--frames: " + std::to_string(options.frames) + " is beyond the " +
                       frameCount(traced) + " of the replay trace '" + options.replayPath + "'");
    }
    // The GIF shows the frames at the pace of the clock the plug-in read.
    if (std::isfinite(trace.replayStep())) {
        options.step = trace.replayStep();
    }
    if (options.frames < 1 && !options.listControls) {
        throw std::runtime_error("replay trace '" + options.replayPath +
                                 "' holds no frame to play");
    }
}

int run(Options options) {
    checkFiles(options);
    PluginLibrary plugin(options.pluginPath);
    // In every run: its hooks watch what the plug-in draws even when no
    // trace is written.
    BoundaryTrace trace("plugin-host");
    if (!options.replayPath.empty()) {
        trace.replayFrom(options.replayPath);
        takeReplayedFrames(options, trace);
    }
    const bool replayedAll = options.frames >= trace.replayFrames();
    std::optional<StagedFile> traceFile;
    if (!options.tracePath.empty()) {
        traceFile.emplace(options.tracePath);
        trace.recordInto(traceFile->temporary(), options.tracePath);
    }
    std::unique_ptr<Bake> gltf;
    if (!options.gltfPath.empty() && !options.listControls) {
        gltf = std::make_unique<Bake>(options.gltfPath);
    }
    DrawRecorder* const recorder = recorderOf(gltf.get());
    installBoundaryHooks(plugin.handle());
    if (options.noRender) {
        callNothing();
        HostSession session =
            recordStart(recorder, [&] { return HostSession(trace.wrap(plugin.entry())); });
        const ClockSeen clock = playWithoutRendering(options, session, trace, recorder);
        trace.finish(replayedAll);
        if (gltf) {
            bakeFrames(*gltf, Camera::framingScene(options.width, options.height));
        }
        stopIfSignalled();
        traceFile->commit();
        if (gltf) {
            gltf->output.commit();
        }
        std::printf(
            "plugin-host: replayed %s of model '%s' without OpenGL (t = %g to %g); trace in %s\n",
            frameCount(options.frames).c_str(), session.modelName().c_str(), clock.first,
            clock.last, options.tracePath.c_str());
        if (gltf) {
            reportBake(*gltf, options.frames);
        }
        return 0;
    }
    // The context is current before the plug-in's first call, as in a real host.
    FrameRenderer renderer(options.width, options.height);
    HostSession session =
        recordStart(recorder, [&] { return HostSession(trace.wrap(plugin.entry())); });
    if (!session.initSucceeded()) {
        throw std::runtime_error("plug-in '" + options.pluginPath + "': init returned false");
    }
    applySettings(session, options.settings, "plugin-host");
    if (options.listControls) {
        printControls(session.modelName(), session.controls());
        if (traceFile) {
            trace.finish(false);
            traceFile->commit();
        }
        return 0;
    }
    OutputFiles files(options.outDir);
    ClockSeen clock;
    try {
        clock = render(options, renderer, session, trace, files, recorder);
    } catch (const StopRequested&) {
        throw;
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(files.withRealNames(error.what()));
    }
    if (traceFile) {
        trace.finish(replayedAll);
    }
    if (gltf) {
        bakeFrames(*gltf, renderer.camera());
    }
    stopIfSignalled();
    files.commit();
    if (traceFile) {
        traceFile->commit();
    }
    if (gltf) {
        gltf->output.commit();
    }
    report(options, session, files, clock);
    if (gltf) {
        reportBake(*gltf, options.frames);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32) && defined(__i386__)
    // A Windows process starts with x87 arithmetic rounded to 53 bits;
    // MinGW's start-up code sets 64. A plug-in's host runs with the former,
    // and x87 code in the C runtime (Wine's acos) gives other results with it.
    _control87(_PC_53, _MCW_PC);
#endif
    catchStopSignals();
    try {
        const Options options = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            std::fputs(usage().c_str(), stdout);
            return 0;
        }
        if (options.version) {
            std::fputs(versionText("plugin-host").c_str(), stdout);
            return 0;
        }
        return run(options);
    } catch (const StopRequested& stop) {
        std::fprintf(stderr, "plugin-host: %s; no file written or changed\n", stop.what());
        return stop.exitCode();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "plugin-host: error: %s\n", error.what());
        return 1;
    }
}
