// plugin-host: plays a model plug-in headless and renders its animation.

#include <unistd.h>
#if defined(_WIN32)
#include <float.h>
#endif

#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "boundary_trace.h"
#include "command_line.h"
#include "contact_sheet.h"
#include "control_settings.h"
#include "frame_renderer.h"
#include "gif_writer.h"
#include "host_session.h"
#include "output_files.h"
#include "plugin_library.h"
#include "png_writer.h"
#include "stop_signals.h"
#include "timeline.h"
#include "traced_calls.h"
#if defined(ZORBEL_BAKE)
#include "draw_recorder.h"
#include "gltf_output.h"
#else
// Without the bake, DrawRecorder stays an incomplete type that is only passed around as a pointer,
// and the two templates just run their callable, so render and run need no #if of their own.
class DrawRecorder;
template <typename Draw>
void recordFrame(DrawRecorder*, double, Draw&& draw) {
    draw();
}
// Hands back by value whatever start makes; in run that is the HostSession.
template <typename Start>
auto recordStart(DrawRecorder*, Start&& start) {
    return start();
}
#endif

namespace {

// The pattern must take exactly one double. Text beyond 63 characters is cut off, not overrun.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Zero-padded to four digits, so names sort in frame order up to 9999: frame 7 gives
// frame-0007.png, while 12345 gives frame-12345.png.
std::string frameFileName(int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.png", frame);
    return name;
}

// Plays every frame into the staged files: the GIF and any frame PNGs as they
// come, the contact sheet once its frames are all in.
void render(const Options& options, FrameRenderer& renderer, HostSession& session,
            OutputFiles& files, DrawRecorder* recorder) {
    GifWriter gif(files.stage("animation.gif"), options.width, options.height, options.step);
    // The loop below walks this list with a single cursor, nextSheetFrame, so it relies on the
    // frames being in ascending order without repeats; a frame out of order would hold up all
    // those after it.
    const std::vector<int> sheetFrames = ContactSheet::chooseFrames(options.frames);
    std::size_t nextSheetFrame = 0;
    ContactSheet sheet;
    // On a terminal the progress line counts up in place; elsewhere one line.
    const bool terminal = isatty(STDERR_FILENO) != 0;
    if (!terminal) {
        std::fprintf(stderr, "plugin-host: rendering %d frames\n", options.frames);
    }
    for (Timeline timeline(options.start, options.step); timeline.frame() < options.frames;
         timeline.advance()) {
        // Tested once a frame, so a stop signal ends the run between frames, by an exception that
        // passes the commit in run.
        stopIfSignalled();
        const int frame = timeline.frame();
        const double time = timeline.time();
        // The drawing is nested: the renderer calls the outer lambda, recordFrame tells the
        // recorder the frame's time, and the inner lambda has the plug-in draw. The same time and
        // frame go to all of them.
        const Image picture = renderer.render(
            [&] { recordFrame(recorder, time, [&] { session.drawFrame(time, frame); }); });
        gif.addFrame(picture);
        if (options.pngFrames) {
            writePng(files.stage(frameFileName(frame)), picture);
        }
        if (nextSheetFrame < sheetFrames.size() && sheetFrames[nextSheetFrame] == frame) {
            sheet.add(picture, "frame " + std::to_string(frame) + "  t=" + format("%g", time));
            ++nextSheetFrame;
        }
        // The carriage return rewrites the same line, which is why a newline is put out after the
        // loop. Frames count from 0 but are shown from 1.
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
}

void report(const Options& options, const HostSession& session, const OutputFiles& files) {
    // The first frame is at start itself, so the last is frames - 1 steps later: 25 frames of 0.04
    // from 0 end at 0.96.
    const double lastTime = options.start + (options.frames - 1) * options.step;
    std::printf("plugin-host: played %d frames of model '%s' (t = %g to %g); files in %s/:\n",
                options.frames, session.modelName().c_str(), options.start, lastTime,
                files.directory().c_str());
    std::printf("  %s/animation.gif\n  %s/contact-sheet.png\n", files.directory().c_str(),
                files.directory().c_str());
    if (options.pngFrames) {
        std::printf("  %s/%s ... %s\n", files.directory().c_str(), frameFileName(0).c_str(),
                    frameFileName(options.frames - 1).c_str());
    }
}

// The frames with every input of the plug-in from the replayed trace and
// its calls going nowhere: all it does is in the trace.
void playWithoutRendering(const Options& options, HostSession& session, DrawRecorder* recorder) {
    // The same timeline as in render, so a frame number stands for the same time with or without
    // rendering.
    for (Timeline timeline(options.start, options.step); timeline.frame() < options.frames;
         timeline.advance()) {
        stopIfSignalled();
        recordFrame(recorder, timeline.time(),
                    [&] { session.drawFrame(timeline.time(), timeline.frame()); });
    }
}

#if defined(ZORBEL_BAKE)
// The --gltf file and the recorder that follows the frames for it.
struct Bake {
    // Used in a fixed order: the recorder follows the frames, bakeFrames fills written from the
    // recording, output is committed, and only then does reportBake read written.
    explicit Bake(const std::string& path) : output(path) {}
    GltfOutput output;
    DrawRecorder recorder;
    WrittenGlb written;
};

void bakeFrames(Bake& bake, const Camera& camera) {
    bake.written = bake.output.bake(bake.recorder.recording(), camera);
}

// The baked file's name and notes, after the run's other files.
void reportBake(const Bake& bake, int frames) {
    std::printf("  %s (glTF 2.0, %d frames, %zu bytes)\n", bake.output.path().c_str(), frames,
                bake.written.bytes);
    for (const std::string& note : bake.written.notes) {
        std::printf("plugin-host: glTF: %s\n", note.c_str());
    }
}

DrawRecorder* recorderOf(Bake& bake) {
    return &bake.recorder;
}
#else
// Unreachable: the command line refuses --gltf in this build.
struct Bake {
    // Has just enough shape for run to compile: a constructor taking the path and an output with
    // commit().
    explicit Bake(const std::string&) {}
    struct {
        void commit() {}
    } output;
};
DrawRecorder* recorderOf(Bake&) {
    return nullptr;
}
void bakeFrames(Bake&, const Camera&) {}
void reportBake(const Bake&, int) {}
#endif

int run(const Options& options) {
    PluginLibrary plugin(options.pluginPath);
    std::unique_ptr<Bake> gltf;
    // Listing the controls returns before any frame is played, so no recorder or output is made
    // for it.
    if (!options.gltfPath.empty() && !options.listControls) {
        gltf = std::make_unique<Bake>(options.gltfPath);
    }
    // A null recorder means that nothing is baked.
    DrawRecorder* recorder = gltf ? recorderOf(*gltf) : nullptr;
    std::unique_ptr<BoundaryTrace> trace;
    if (!options.tracePath.empty()) {
        trace = std::make_unique<BoundaryTrace>(options.tracePath, options.replayPath);
    }
    // Installed before the session is built, since the plug-in's first calls come with it; hooks
    // put in later would miss the start-up. A run with neither trace nor bake goes without them.
    if (trace || gltf) {
        installBoundaryHooks(plugin.handle());
    }
    // This branch requires a trace path: it uses trace without testing it. No FrameRenderer is
    // made, so callNothing has to come before the plug-in's entry is run.
    if (options.noRender) {
        callNothing();
        HostSession session =
            recordStart(recorder, [&] { return HostSession(trace->wrap(plugin.entry())); });
        applySettings(session, options.settings, "plugin-host");
        playWithoutRendering(options, session, recorder);
        trace->finish();
        if (gltf) {
            // With no renderer to ask for its camera, one is made from the picture size alone.
            bakeFrames(*gltf, Camera::framingScene(options.width, options.height));
            gltf->output.commit();
        }
        std::printf("plugin-host: replayed %d frames of model '%s' without OpenGL; trace in %s\n",
                    options.frames, session.modelName().c_str(), options.tracePath.c_str());
        if (gltf) {
            reportBake(*gltf, options.frames);
        }
        return 0;
    }
    // The context is current before the plug-in's first call, as in a real host.
    FrameRenderer renderer(options.width, options.height);
    // The session is built inside the callable, so recordStart surrounds the plug-in's start-up.
    // With a trace, the session gets the wrapped entry in place of the plug-in's own.
    HostSession session = recordStart(recorder, [&] {
        return HostSession(trace ? trace->wrap(plugin.entry()) : plugin.entry());
    });
    if (!session.initSucceeded()) {
        throw std::runtime_error("plug-in '" + options.pluginPath + "': init returned false");
    }
    applySettings(session, options.settings, "plugin-host");
    // Returns before OutputFiles is made, so listing leaves the output directory alone; a trace
    // still has to be finished.
    if (options.listControls) {
        printControls(session.modelName(), session.controls());
        if (trace) {
            trace->finish();
        }
        return 0;
    }
    OutputFiles files(options.outDir);
    render(options, renderer, session, files, recorder);
    if (trace) {
        trace->finish();
    }
    if (gltf) {
        // Baked before anything is committed, so an exception here leaves the run's other files
        // uncommitted too.
        bakeFrames(*gltf, renderer.camera());
    }
    // The last point at which a signal can stop the run: past it the commits go ahead, which keeps
    // the "no file written" message in main true.
    stopIfSignalled();
    files.commit();
    if (gltf) {
        gltf->output.commit();
    }
    report(options, session, files);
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
        // Stands ahead of the std::exception handler, so a stop keeps its own exit code and
        // message instead of the general 1.
        std::fprintf(stderr, "plugin-host: %s; no file written or changed\n", stop.what());
        return stop.exitCode();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "plugin-host: error: %s\n", error.what());
        return 1;
    }
}
