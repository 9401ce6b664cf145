/*
 * Plays a plug-in frame by frame, from a script, by hand or both. Each new frame passes through
 * drawFrame, where the view renderer has the plug-in draw once while the calls are recorded for
 * export, and a running GIF takes the picture. In the interactive loop, painting the window sets
 * request flags, and the loop acts on them after presenting. Recording and export work in two
 * ways: given a script's staged files, they leave the commit to the script and let errors out;
 * without them, they commit their own file and show errors in the status line.
 */
#include "viewer/viewer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "bake/baked_files.h"
#include "command_line/control_settings.h"
#include "images/png_writer.h"
#include "session/stop_signals.h"

namespace {

// Playback that falls behind the wall clock (frames that take longer to draw
// than the rate allows) catches up by no more than this.
constexpr double kMaxLagSeconds = 0.25;
// The longest wait for an event: a stop signal does not end the wait, so
// this is how late the viewer may see one, even when playing slowly.
constexpr double kLongestWaitSeconds = 0.1;

// A steady clock does not jump when the system time is set. Its zero is arbitrary, so use
// differences alone.
double secondsNow() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

}  // namespace

Viewer::Viewer(const ViewerOptions& options) : options_(options) {
    if (!options_.scriptPath.empty()) {
        // Read first, so a faulty script fails before the plug-in is loaded or a window opens.
        script_ = readScript(options_.scriptPath);
    }
    plugin_ = std::make_unique<LivePlugin>(options_.pluginPath, options_.step);
    // A view 480 high needs 480 + 88 = 568 and gets the minimum of 600; one 720 high gets 808.
    window_ = std::make_unique<ViewerWindow>(
        static_cast<int>(kPanelWidth) + options_.viewWidth,
        std::max(kMinWindowHeight, options_.viewHeight + static_cast<int>(kTimelineHeight)),
        std::string(kProgram) + ": " + options_.pluginPath);
    window_->setMinimumSize(static_cast<int>(kPanelWidth) + kMinViewSide,
                            static_cast<int>(kTimelineHeight) + kMinViewSide);
    // Makes its OpenGL objects at once, so the window has to exist already. Members are destroyed
    // in reverse order, which lets view_ delete those objects before window_ goes.
    view_ = std::make_unique<ViewRenderer>(options_.viewWidth, options_.viewHeight);
    // The context is current before the plug-in's first call, as in a real host.
    recordStart(&played_, [this] { plugin_->start(); });
    // After the start and before run() draws frame 0.
    applySettings(plugin_->session(), options_.settings, kProgram);
    stepInput_ = options_.step;
}

int Viewer::run() {
    drawFrame();
    // A script that ends without quit hands over to the interactive loop, as does an empty one.
    if (!script_.empty() && runScript(script_)) {
        return 0;
    }
    runInteractively();
    return 0;
}

// --- frames ---------------------------------------------------------------

void Viewer::drawFrame() {
    // Draws the timeline's current frame without advancing it, so the first frame and a restart
    // can use it too.
    view_->render(orbit_, [this] {
        recordFrame(&played_, plugin_->timeline().time(), [this] { plugin_->drawFrame(); });
    });
    // The frame was drawn from the current orbit, so a pending change of view is already met.
    viewChanged_ = false;
    if (recording_) {
        // The GIF gets one picture per timeline frame, seen from the orbit of that moment; replays
        // between frames add none.
        recording_->gif->addFrame(view_->picture());
    }
}

void Viewer::stepFrame() {
    // Checked before the advance, so a stop falls between two whole frames.
    stopIfSignalled();
    plugin_->timeline().advance();
    drawFrame();
}

void Viewer::restart() {
    // The frames played so far stay exportable if the fresh copy fails.
    DrawRecorder fresh;
    recordStart(&fresh, [this] { plugin_->restart(); });
    // Must come before drawFrame, which records into played_: the new frame 0 would otherwise join
    // the old run. A running GIF recording carries on across the restart.
    played_ = std::move(fresh);
    drawFrame();
    status_ = "restarted with a fresh copy of the plug-in";
}

// In the status line, and on stderr, which keeps it after the window is gone.
void Viewer::reportError(const std::exception& error) {
    status_ = std::string("error: ") + error.what();
    std::fprintf(stderr, "%s: %s\n", kProgram, status_.c_str());
}

// --- files ----------------------------------------------------------------

std::string Viewer::outputPath(const char* stem, const char* extension) const {
    char name[64];
    // Frame 7 gives "view-frame-0007.png" for that stem; numbers above 9999 simply grow longer.
    std::snprintf(name, sizeof name, "%s-%04d.%s", stem, plugin_->timeline().frame(), extension);
    return std::string(outputDirectory_) + "/" + name;
}

void Viewer::savePicture() {
    const std::string path = outputPath("view-frame", "png");
    try {
        StagedFiles files;
        files.expect(path, "PNG file", "save PNG", StagedFiles::Folder::made);
        // Written under the staged name; the picture takes its final path at the commit, after the
        // writer has succeeded.
        writePng(files.stage(path), view_->picture());
        status_ = "saved " + files.commit().front();
    } catch (const std::exception& error) {
        reportError(error);
    }
}

// An interactive recording's file is its own; a script's belongs with the
// script's other files.
void Viewer::startRecording(StagedFiles* scriptFiles, const std::string& path) {
    // Built aside and moved into recording_ once the writer exists, so a failed start leaves
    // recording_ as it was.
    auto recording = std::make_unique<Recording>();
    StagedFiles& files = scriptFiles != nullptr ? *scriptFiles : recording->files;
    try {
        if (scriptFiles == nullptr) {
            files.expect(path, "GIF file", "record GIF", StagedFiles::Folder::made);
        }
        // The frame time is taken from the rate at the start, 1 / 32 = 0.03125 s by default.
        recording->gif = std::make_unique<GifWriter>(files.stage(path), view_->width(),
                                                     view_->height(), 1.0 / rate_);
    } catch (const std::exception& error) {
        if (scriptFiles != nullptr) {
            throw;
        }
        reportError(error);
        return;
    }
    recording->path = path;
    recording_ = std::move(recording);
    status_ = "recording " + path;
}

void Viewer::stopRecording() {
    // Needs a recording in progress. Taking it out first means that recording has ended even if
    // closing or committing fails.
    std::unique_ptr<Recording> recording = std::move(recording_);
    try {
        recording->gif->close();
        const std::vector<std::string> written = recording->files.commit();
        // A script's recording staged nothing in its own files, so this commit returns no names
        // and the path stands in.
        status_ = "recorded " + (written.empty() ? recording->path : written.front());
    } catch (const std::exception& error) {
        reportError(error);
    }
}

void Viewer::exportBake(StagedFiles* scriptFiles, const std::string& path) {
    StagedFiles ownFiles;
    StagedFiles& files = scriptFiles != nullptr ? *scriptFiles : ownFiles;
    try {
        const bool page = std::filesystem::path(path).extension() == ".html";
        checkBakedFileName(path, page ? ".html" : ".glb", "export");
        if (scriptFiles == nullptr) {
            files.expect(path, page ? "web page" : "glTF file",
                         page ? "export page" : "export glTF", StagedFiles::Folder::made);
        }
        DrawRecording& recording = played_.recording();
        // Set anew for each export, so the file gets the orbit at the time of exporting.
        setHostView(recording, Camera::framingScene(view_->width(), view_->height(), orbit_),
                    view_->width(), view_->height(), plugin_->session().modelName());
        const BakedFile file = {files.stage(path), path};
        // The first place is for the glTF file, the second for the page; an empty BakedFile fills
        // the one not asked for.
        const WrittenBake written =
            writeBakedFiles(recording, page ? BakedFile{} : file, page ? file : BakedFile{});
        for (const std::string& note : written.notes) {
            std::printf("%s: glTF: %s\n", kProgram, note.c_str());
        }
        if (scriptFiles == nullptr) {
            files.commit();
        }
        status_ = "exported " + std::to_string(recording.frames.size()) + " frames to " + path +
                  (written.notes.empty() ? "" : " (" + written.notes.front() + ")");
    } catch (const std::exception& error) {
        if (scriptFiles != nullptr) {
            throw;
        }
        reportError(error);
    }
}

// --- running --------------------------------------------------------------

void Viewer::runInteractively() {
    double nextFrameDue = secondsNow();
    while (!window_->closeRequested()) {
        stopIfSignalled();
        const double now = secondsNow();
        // Due in 0.03 s, it waits 0.03 s; due in 0.8 s, it waits 0.1 s and comes round again;
        // overdue, it does not wait.
        window_->waitEvents(playing_ ? std::clamp(nextFrameDue - now, 0.0, kLongestWaitSeconds)
                                     : kLongestWaitSeconds);
        paintWindow();
        window_->present();

        // One action per pass, a restart before a step. Both draw from the current orbit, so a
        // replay is needed only when no frame is drawn.
        if (restartRequested_) {
            restartRequested_ = false;
            try {
                restart();
            } catch (const std::exception& error) {
                reportError(error);
            }
        } else if (stepRequested_) {
            stepRequested_ = false;
            stepFrame();
        } else if (playing_ && secondsNow() >= nextFrameDue) {
            stepFrame();
            // At 32 frames a second, a frame due at 10.0 and done at 10.01 puts the next at
            // 10.03125. Done at 11.0, the next is due at 10.75, so the backlog is cut to 0.25 s,
            // or 8 frames.
            nextFrameDue = std::max(nextFrameDue + 1.0 / rate_, secondsNow() - kMaxLagSeconds);
        } else if (viewChanged_) {
            view_->replay(orbit_);
            viewChanged_ = false;
        }
        if (!playing_) {
            // While paused the due time follows the clock, so playing again does not rush through
            // frames for the time spent paused.
            nextFrameDue = secondsNow();
        }
    }
    // Closing the window keeps a running recording. An exception, a stop signal's included, skips
    // this and drops it uncommitted.
    if (recording_) {
        stopRecording();
        std::printf("%s: %s\n", kProgram, status_.c_str());
    }
    std::printf("%s: stopped at frame %d (t = %g)\n", kProgram, plugin_->timeline().frame(),
                plugin_->timeline().time());
}
