#include "viewer/viewer.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "command_line/control_settings.h"
#include "images/png_writer.h"
#include "session/quoted_input.h"
#include "session/stop_signals.h"

// The viewer's scripted mode: commands run one after the other, whatever the
// wall clock, with the window painted as they go.

namespace {

// What a command that writes a file writes, in messages.
const char* fileKind(ScriptCommand::Kind kind) {
    using Kind = ScriptCommand::Kind;
    return kind == Kind::Record ? "GIF file" : kind == Kind::Export ? "glTF file" : "PNG file";
}

// ImGui draws the window before a layout has settled; a window shot waits
// for this many frames.
constexpr int kFramesToSettle = 2;

// A step of this many frames or more, about a second or more of drawing,
// tells its progress; away from a terminal in so many lines.
constexpr int kLongStep = 100;
constexpr int kProgressLines = 10;

constexpr int kPaintsPerSecond = 60;
constexpr auto kPaintInterval = std::chrono::microseconds(1000000 / kPaintsPerSecond);

}  // namespace

bool Viewer::runScript(const std::vector<ScriptCommand>& commands) {
    // A picture shot again replaces the one before: the file is the last.
    StagedFiles files(StagedFiles::Repeats::sameFile);
    checkScript(commands, files);
    files.open(stopIfSignalled);
    bool quit = false;
    for (const ScriptCommand& command : commands) {
        stopIfSignalled();
        try {
            quit = runCommand(command, files);
        } catch (const StopRequested&) {
            throw;
        } catch (const std::exception& error) {
            throw std::runtime_error(scriptError(options_.scriptPath, command.line, error.what()));
        }
        if (quit) {
            break;
        }
    }
    if (recording_) {
        recording_->gif->close();
        recording_.reset();
    }
    for (const std::string& path : files.commit()) {
        std::printf("%s: wrote %s\n", kProgram, path.c_str());
    }
    return quit;
}

void Viewer::checkScript(const std::vector<ScriptCommand>& commands, StagedFiles& files) const {
    using Kind = ScriptCommand::Kind;
    bool recording = false;
    for (const ScriptCommand& command : commands) {
        try {
            if (command.kind == Kind::Set) {
                const auto& controls = plugin_->session().controls();
                if (std::none_of(controls.begin(), controls.end(), [&](const Control& control) {
                        return control.label == command.label;
                    })) {
                    throw std::runtime_error("unknown control label " + quotedInput(command.label) +
                                             " (--list-controls shows the labels)");
                }
            } else if (command.kind == Kind::Shot || command.kind == Kind::WindowShot ||
                       command.kind == Kind::Record || command.kind == Kind::Export) {
                files.expect(command.path, fileKind(command.kind),
                             "line " + std::to_string(command.line), StagedFiles::Folder::made);
                if (!files.writerOf(options_.scriptPath).empty()) {
                    throw std::runtime_error("'" + command.path + "' is the script '" +
                                             options_.scriptPath + "' itself");
                }
                if (!files.writerOf(options_.pluginPath).empty()) {
                    throw std::runtime_error("'" + command.path + "' is the plug-in '" +
                                             options_.pluginPath + "' itself");
                }
            }
            if (command.kind == Kind::Record && recording) {
                throw std::runtime_error("record: a recording is already running");
            }
            if (command.kind == Kind::StopRecording && !recording) {
                throw std::runtime_error("stop: no recording is running");
            }
            recording =
                command.kind == Kind::Record || (recording && command.kind != Kind::StopRecording);
        } catch (const std::exception& error) {
            throw std::runtime_error(scriptError(options_.scriptPath, command.line, error.what()));
        }
        if (command.kind == Kind::Quit) {
            return;
        }
    }
}

// Exactly so many frames, whatever the wall clock. The window is painted as
// a display shows it, at most kPaintsPerSecond times a second, and after the
// last frame: painting it is dearer than drawing the frame, and faster
// paints would not be seen. A long step tells its progress on stderr: on a
// terminal counting in place, elsewhere a line at every tenth of it.
void Viewer::step(const ScriptCommand& command) {
    const int frames = command.frames;
    const bool told = frames >= kLongStep;
    const bool terminal = told && isatty(STDERR_FILENO) != 0;
    if (told && !terminal) {
        std::fprintf(stderr, "%s: script line %d: stepping %d frames\n", kProgram, command.line,
                     frames);
    }
    try {
        auto lastPaint = std::chrono::steady_clock::now() - kPaintInterval;
        for (int i = 1; i <= frames; ++i) {
            stepFrame();
            const auto now = std::chrono::steady_clock::now();
            if (i == frames || now - lastPaint >= kPaintInterval) {
                paintWindow();
                window_->present();
                lastPaint = now;
            }
            window_->waitEvents(0);
            const bool tenth = i * kProgressLines / frames != (i - 1) * kProgressLines / frames;
            if (terminal || (told && tenth)) {
                std::fprintf(stderr, "%s%s: script line %d: stepped %d of %d frames%s",
                             terminal ? "\r" : "", kProgram, command.line, i, frames,
                             terminal ? "" : "\n");
            }
        }
    } catch (...) {
        // What stopped the step goes on a line of its own.
        if (terminal) {
            std::fputc('\n', stderr);
        }
        throw;
    }
    if (terminal) {
        std::fputc('\n', stderr);
    }
}

// Gives whether the command was quit.
bool Viewer::runCommand(const ScriptCommand& command, StagedFiles& files) {
    using Kind = ScriptCommand::Kind;
    switch (command.kind) {
        case Kind::Step:
            step(command);
            return false;
        case Kind::Set:
            setControl(plugin_->session(), command.label, command.value, kProgram);
            return false;
        case Kind::View:
            orbit_ = {command.yawDegrees, command.tiltDegrees, command.zoom};
            view_->replay(orbit_);
            return false;
        case Kind::Restart:
            restart();
            return false;
        case Kind::Shot:
            writePng(files.stage(command.path), view_->picture());
            return false;
        case Kind::WindowShot:
            for (int i = 0; i < kFramesToSettle; ++i) {
                paintWindow();
                if (i + 1 < kFramesToSettle) {
                    window_->present();
                }
            }
            writePng(files.stage(command.path), window_->capture());
            window_->present();
            reportWindowShot(command.path);
            return false;
        case Kind::Record:
            startRecording(&files, command.path);
            return false;
        case Kind::StopRecording:
            recording_->gif->close();
            recording_.reset();
            return false;
        case Kind::Export:
            exportBake(&files, command.path);
            return false;
        case Kind::Quit:
            window_->requestClose();
            return true;
    }
    return false;
}

// What the panel in the shot showed, for whoever checks the shot.
void Viewer::reportWindowShot(const std::string& path) const {
    std::vector<Control> shown;
    for (std::size_t row : panel_.rowsDrawn()) {
        shown.push_back(plugin_->session().controls()[row]);
    }
    std::printf("%s: window shot %s shows the panel of ", kProgram, path.c_str());
    printControls(plugin_->session().modelName(), shown);
}
