#include "plugin_host/played_frames.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "images/contact_sheet.h"
#include "images/gif_writer.h"
#include "images/png_writer.h"
#include "plugin_host/frame_pipeline.h"
#include "plugin_host/progress_line.h"
#include "plugin_host/run_files.h"
#include "session/stop_signals.h"
#include "session/timeline.h"

namespace {

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

ClockSeen renderInto(const Options& options, FrameRenderer& renderer, HostSession& session,
                     const BoundaryTrace& trace, RunFiles& files, RunObserver& observer) {
    GifWriter gif(files.stage("animation.gif"), options.width, options.height, options.step);
    const std::vector<int> sheetFrames = ContactSheet::chooseFrames(options.frames);
    std::size_t nextSheetFrame = 0;
    ContactSheet sheet;
    ClockSeen clock;
    const std::string rendering = "rendering " + frameCount(options.frames);
    ProgressLine progress(options.frames, rendering.c_str());
    // What goes in frame order: the GIF's frames, the contact sheet's, the
    // count of frames done.
    FramePipeline pipeline(renderer, gif.delay(), [&](const FramePipeline::Frame& done) {
        gif.addEncodedFrame(done.gifFrame);
        if (!done.sheetLabel.empty()) {
            sheet.add(done.picture, done.sheetLabel);
        }
        progress.frameDone(done.number + 1);
    });
    for (Timeline timeline(options.start, options.step); timeline.frame() < options.frames;
         timeline.advance()) {
        stopIfSignalled();
        const int frame = timeline.frame();
        const double time = timeline.time();
        FramePipeline::Frame& slot = pipeline.next();
        observer.frameStarts(time);
        renderer.drawInto([&] { session.drawFrame(time, frame); }, slot.rows);
        // What is wrong with the frame fails the run now, not at its end.
        observer.frameEnds();
        trace.throwIfFailed();
        clock.frame(frame, time, trace);
        slot.number = frame;
        slot.pngPath =
            options.pngFrames ? files.stage(frameFileName(frame, options.frames)) : std::string();
        slot.sheetLabel.clear();
        if (nextSheetFrame < sheetFrames.size() && sheetFrames[nextSheetFrame] == frame) {
            slot.sheetLabel = "frame " + std::to_string(frame) + "  t=" + format("%g", clock.last);
            ++nextSheetFrame;
        }
        pipeline.submit();
    }
    pipeline.finish();
    progress.finish();
    gif.close();
    writePng(files.stage("contact-sheet.png"), sheet.compose());
    return clock;
}

}  // namespace

void ClockSeen::frame(int number, double hostTime, const BoundaryTrace& trace) {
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
        throw;
    } catch (const std::runtime_error& error) {
        // A writer names the file it writes; the user knows it by its real name.
        throw std::runtime_error(files.withRealNames(error.what()));
    }
}

ClockSeen playWithoutRendering(const Options& options, HostSession& session,
                               const BoundaryTrace& trace, RunObserver& observer) {
    ClockSeen clock;
    ProgressLine progress(options.frames, nullptr);
    for (Timeline timeline(options.start, options.step); timeline.frame() < options.frames;
         timeline.advance()) {
        stopIfSignalled();
        observer.frameStarts(timeline.time());
        session.drawFrame(timeline.time(), timeline.frame());
        observer.frameEnds();
        trace.throwIfFailed();
        clock.frame(timeline.frame(), timeline.time(), trace);
        progress.frameDone(timeline.frame() + 1);
    }
    progress.finish();
    return clock;
}
