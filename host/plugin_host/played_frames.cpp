/*
 * Steps a plug-in through the run's frames on a Timeline, either rendering each into the staged
 * pictures or only making the calls. Rendering fills one pipeline slot a frame and submits it; the
 * pipeline's callback then adds the finished frame to the GIF and, if it has a label, to the
 * contact sheet. Both ways check for a stop signal before each frame, tell the observer before the
 * plug-in draws, and note the clock after it has drawn.
 */
#include "plugin_host/played_frames.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "images/contact_sheet.h"
#include "images/gif_writer.h"
#include "images/png_writer.h"
#include "plugin_host/frame_pipeline.h"
#include "plugin_host/run_files.h"
#include "session/stop_signals.h"
#include "session/timeline.h"

namespace {

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// On a terminal the progress line counts up in place; elsewhere one line.
class ProgressLine {
  public:
    explicit ProgressLine(int frames) : frames_(frames), terminal_(isatty(STDERR_FILENO) != 0) {
        if (!terminal_) {
            std::fprintf(stderr, "plugin-host: rendering %s\n", frameCount(frames).c_str());
        }
    }
    void rendered(int frame) const {
        if (terminal_) {
            // The carriage return puts each count over the one before. Frames number from 0, so
            // frame 0 of 24 shows as "frame 1 of 24".
            std::fprintf(stderr, "\rplugin-host: rendering frame %d of %d", frame + 1, frames_);
        }
    }
    // After the last frame: the line ends.
    void end() const {
        if (terminal_) {
            std::fputc('\n', stderr);
        }
    }

  private:
    int frames_;
    bool terminal_;
};

ClockSeen renderInto(const Options& options, FrameRenderer& renderer, HostSession& session,
                     const BoundaryTrace& trace, RunFiles& files, RunObserver& observer) {
    GifWriter gif(files.stage("animation.gif"), options.width, options.height, options.step);
    const std::vector<int> sheetFrames = ContactSheet::chooseFrames(options.frames);
    std::size_t nextSheetFrame = 0;
    ContactSheet sheet;
    ClockSeen clock;
    const ProgressLine progress(options.frames);
    // What goes in frame order: the GIF's frames, the contact sheet's.
    FramePipeline pipeline(renderer, gif.delay(), [&](const FramePipeline::Frame& done) {
        gif.addEncodedFrame(done.gifFrame);
        if (!done.sheetLabel.empty()) {
            sheet.add(done.picture, done.sheetLabel);
        }
        progress.rendered(done.number);
    });
    for (Timeline timeline(options.start, options.step); timeline.frame() < options.frames;
         timeline.advance()) {
        stopIfSignalled();
        const int frame = timeline.frame();
        const double time = timeline.time();
        FramePipeline::Frame& slot = pipeline.next();
        observer.frameStarts(time);
        renderer.drawInto([&] { session.drawFrame(time, frame); }, slot.rows);
        clock.frame(frame, time, trace);
        slot.number = frame;
        slot.pngPath = options.pngFrames ? files.stage(frameFileName(frame, options.frames))
                                         : std::string();
        // The callback takes an empty label to mean a frame that is not on the sheet, so one left
        // from an earlier use of the slot must go.
        slot.sheetLabel.clear();
        // One index walks sheetFrames, which therefore has to be in ascending order: a frame
        // already passed would never match and would hold back those after it. The label reads
        // clock.last, so it must follow clock.frame above.
        if (nextSheetFrame < sheetFrames.size() && sheetFrames[nextSheetFrame] == frame) {
            slot.sheetLabel = "frame " + std::to_string(frame) + "  t=" + format("%g", clock.last);
            ++nextSheetFrame;
        }
        pipeline.submit();
    }
    // Must come before the GIF is closed and the sheet composed, as both are filled from the
    // pipeline's callback.
    pipeline.finish();
    progress.end();
    gif.close();
    writePng(files.stage("contact-sheet.png"), sheet.compose());
    return clock;
}

}  // namespace

void ClockSeen::frame(int number, double hostTime, const BoundaryTrace& trace) {
    // A NaN frame clock means the trace has none to give, and the host's time stands in: with 2.5
    // in the trace and a host time of 0.1, 2.5 is kept.
    const double seen = std::isnan(trace.frameClock()) ? hostTime : trace.frameClock();
    if (number == 0) {
        first = seen;
    }
    last = seen;
}

ClockSeen renderFrames(const Options& options, FrameRenderer& renderer, HostSession& session,
                       const BoundaryTrace& trace, RunFiles& files, RunObserver& observer) {
    try {
        return renderInto(options, renderer, session, trace, files, observer);
    } catch (const StopRequested&) {
        // Caught ahead of the handler below, which would replace a stop derived from runtime_error
        // with a plain one and lose its type.
        throw;
    } catch (const std::runtime_error& error) {
        // A writer names the file it writes; the user knows it by its real name.
        throw std::runtime_error(files.withRealNames(error.what()));
    }
}

ClockSeen playWithoutRendering(const Options& options, HostSession& session,
                               const BoundaryTrace& trace, RunObserver& observer) {
    ClockSeen clock;
    for (Timeline timeline(options.start, options.step); timeline.frame() < options.frames;
         timeline.advance()) {
        stopIfSignalled();
        observer.frameStarts(timeline.time());
        session.drawFrame(timeline.time(), timeline.frame());
        clock.frame(timeline.frame(), timeline.time(), trace);
    }
    return clock;
}
