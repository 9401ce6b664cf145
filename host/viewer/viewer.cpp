#include "viewer.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "control_settings.h"
#include "png_writer.h"

namespace {

constexpr const char* kProgram = "plugin-viewer";

// The window: the controls panel on the left, the 3-D view to its right and
// the timeline under the view.
constexpr float kPanelWidth = 440.0f;
constexpr float kTimelineHeight = 88.0f;
constexpr int kMinWindowHeight = 600;  // the panel's 19 rows and its header

// The mouse on the view: degrees of orbit per pixel dragged, zoom per wheel notch.
constexpr double kDegreesPerPixel = 0.4;
constexpr double kZoomPerNotch = 1.1;
constexpr double kMinZoom = 0.2, kMaxZoom = 10.0;
constexpr double kMaxTilt = 89.0;
constexpr double kMinRate = 0.1, kMaxRate = 240.0;

// Playback that falls this far behind the wall clock starts again from now,
// rather than racing to catch up.
constexpr double kMaxLagSeconds = 0.25;
constexpr double kIdleWaitSeconds = 0.1;

// ImGui draws the window before a layout has settled; a window shot waits
// for this many frames.
constexpr int kFramesToSettle = 2;

double secondsNow() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

std::string windowTitle(const ViewerOptions& options) {
    return std::string(kProgram) + ": " + options.pluginPath;
}

std::string frameFileName(const char* stem, int frame, const char* extension) {
    char name[64];
    std::snprintf(name, sizeof name, "%s-%04d.%s", stem, frame, extension);
    return name;
}

}  // namespace

Viewer::Viewer(const ViewerOptions& options) : options_(options) {
    if (!options_.scriptPath.empty()) {
        script_ = readScript(options_.scriptPath);
    }
    plugin_ = std::make_unique<LivePlugin>(options_.pluginPath, options_.step);
    window_ = std::make_unique<ViewerWindow>(
        static_cast<int>(kPanelWidth) + options_.viewWidth,
        std::max(kMinWindowHeight, options_.viewHeight + static_cast<int>(kTimelineHeight)),
        windowTitle(options_));
    view_ = std::make_unique<ViewRenderer>(options_.viewWidth, options_.viewHeight);
    // The context is current before the plug-in's first call, as in a real host.
    plugin_->start();
    applySettings(plugin_->session(), options_.settings, kProgram);
    stepInput_ = options_.step;
}

int Viewer::run() {
    if (options_.listControls) {
        printControls(plugin_->session().modelName(), plugin_->session().controls());
        return 0;
    }
    drawFrame();
    if (!script_.empty() && runScript(script_)) {
        return 0;
    }
    runInteractively();
    return 0;
}

// --- frames ---------------------------------------------------------------

void Viewer::drawFrame() {
    view_->render(orbit_, [this] { plugin_->drawFrame(); });
    viewChanged_ = false;
    if (recording_) {
        recording_->gif->addFrame(view_->picture());
    }
}

void Viewer::stepFrame() {
    plugin_->timeline().advance();
    drawFrame();
}

void Viewer::restart() {
    plugin_->restart();
    drawFrame();
    status_ = "restarted with a fresh copy of the plug-in";
}

// --- the window -----------------------------------------------------------

void Viewer::paintWindow() {
    window_->beginFrame();
    drawInterface();
    handleKeys();
    window_->render();
}

void Viewer::drawInterface() {
    const ImGuiIO& io = ImGui::GetIO();
    const ImGuiWindowFlags fixed = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(kPanelWidth, io.DisplaySize.y));
    ImGui::Begin("controls", nullptr, fixed);
    panel_.draw(plugin_->session());
    ImGui::End();

    ImGui::SetNextWindowPos(ImVec2(kPanelWidth, 0));
    ImGui::SetNextWindowSize(
        ImVec2(io.DisplaySize.x - kPanelWidth, io.DisplaySize.y - kTimelineHeight));
    // Nothing of the window's own over the picture.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin("view", nullptr, fixed | ImGuiWindowFlags_NoScrollWithMouse);
    drawView();
    ImGui::End();
    ImGui::PopStyleVar(2);

    ImGui::SetNextWindowPos(ImVec2(kPanelWidth, io.DisplaySize.y - kTimelineHeight));
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x - kPanelWidth, kTimelineHeight));
    ImGui::Begin("timeline", nullptr, fixed);
    drawTimeline();
    ImGui::End();
}

// The picture fills the view's area as far as its aspect allows, centred.
void Viewer::drawView() {
    const ImVec2 area = ImGui::GetContentRegionAvail();
    if (area.x < 1 || area.y < 1) {
        return;
    }
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("view", area);
    if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
        const ImVec2 drag = ImGui::GetIO().MouseDelta;
        orbit_.yawDegrees += drag.x * kDegreesPerPixel;
        orbit_.tiltDegrees =
            std::clamp(orbit_.tiltDegrees + drag.y * kDegreesPerPixel, -kMaxTilt, kMaxTilt);
        viewChanged_ = viewChanged_ || drag.x != 0 || drag.y != 0;
    }
    if (ImGui::IsItemHovered() && ImGui::GetIO().MouseWheel != 0) {
        orbit_.zoom = std::clamp(orbit_.zoom * std::pow(kZoomPerNotch, ImGui::GetIO().MouseWheel),
                                 kMinZoom, kMaxZoom);
        viewChanged_ = true;
    }
    const float scale = std::min(area.x / view_->width(), area.y / view_->height());
    const ImVec2 size(view_->width() * scale, view_->height() * scale);
    const ImVec2 corner(origin.x + (area.x - size.x) / 2, origin.y + (area.y - size.y) / 2);
    ImGui::GetWindowDrawList()->AddImage(
        reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(view_->texture())), corner,
        ImVec2(corner.x + size.x, corner.y + size.y));
}

void Viewer::drawTimeline() {
    if (ImGui::Button(playing_ ? "pause" : "play", ImVec2(56, 0))) {
        playing_ = !playing_;
    }
    ImGui::SameLine();
    if (ImGui::Button("step")) {
        stepRequested_ = true;
    }
    ImGui::SameLine();
    if (ImGui::Button("restart")) {
        restartRequested_ = true;
    }
    ImGui::SameLine();
    ImGui::SetNextItemWidth(90);
    if (ImGui::InputDouble("step length", &stepInput_, 0, 0, "%g") && std::isfinite(stepInput_)) {
        plugin_->timeline().setStep(stepInput_);
    }
    ImGui::SameLine();
    ImGui::SetNextItemWidth(60);
    if (ImGui::InputDouble("frames/s", &rate_, 0, 0, "%g")) {
        rate_ = std::isfinite(rate_) ? std::clamp(rate_, kMinRate, kMaxRate) : 32.0;
    }
    ImGui::Text("frame %d   t = %g", plugin_->timeline().frame(), plugin_->timeline().time());
    ImGui::SameLine(200);
    if (ImGui::Button("reset view")) {
        orbit_ = {};
        viewChanged_ = true;
    }
    ImGui::SameLine();
    if (ImGui::Button("save PNG")) {
        savePicture();
    }
    ImGui::SameLine();
    if (ImGui::Button(recording_ ? "stop recording" : "record GIF")) {
        if (recording_) {
            stopRecording();
        } else {
            startRecording(nullptr,
                           std::string(outputDirectory_) + "/" +
                               frameFileName("recording", plugin_->timeline().frame(), "gif"));
        }
    }
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-1);
    ImGui::InputText("##directory", outputDirectory_, sizeof outputDirectory_);
    ImGui::TextUnformatted(status_.c_str());
}

// Keys typed into a text field stay there.
void Viewer::handleKeys() {
    if (ImGui::GetIO().WantTextInput) {
        return;
    }
    if (ImGui::IsKeyPressed(GLFW_KEY_SPACE, false)) {
        playing_ = !playing_;
    }
    if (ImGui::IsKeyPressed(GLFW_KEY_RIGHT)) {
        stepRequested_ = true;
    }
    if (ImGui::IsKeyPressed(GLFW_KEY_R, false)) {
        restartRequested_ = true;
    }
    if (ImGui::IsKeyPressed(GLFW_KEY_ESCAPE, false)) {
        window_->requestClose();
    }
}

// --- files ----------------------------------------------------------------

void Viewer::savePicture() {
    const std::string path = std::string(outputDirectory_) + "/" +
                             frameFileName("view-frame", plugin_->timeline().frame(), "png");
    try {
        StagedFiles files;
        writePng(files.stage(path), view_->picture());
        status_ = "saved " + files.commit().front();
    } catch (const std::exception& error) {
        status_ = std::string("error: ") + error.what();
    }
}

// An interactive recording's file is its own; a script's belongs with the
// script's other files.
void Viewer::startRecording(StagedFiles* scriptFiles, const std::string& path) {
    auto recording = std::make_unique<Recording>();
    StagedFiles& files = scriptFiles != nullptr ? *scriptFiles : recording->files;
    try {
        recording->gif = std::make_unique<GifWriter>(files.stage(path), view_->width(),
                                                     view_->height(), 1.0 / rate_);
    } catch (const std::exception& error) {
        if (scriptFiles != nullptr) {
            throw;
        }
        status_ = std::string("error: ") + error.what();
        return;
    }
    recording->path = path;
    recording_ = std::move(recording);
    status_ = "recording " + path;
}

void Viewer::stopRecording() {
    std::unique_ptr<Recording> recording = std::move(recording_);
    recording->gif->close();
    try {
        const std::vector<std::string> written = recording->files.commit();
        status_ = "recorded " + (written.empty() ? recording->path : written.front());
    } catch (const std::exception& error) {
        status_ = std::string("error: ") + error.what();
    }
}

// --- running --------------------------------------------------------------

void Viewer::runInteractively() {
    double nextFrameDue = secondsNow();
    while (!window_->closeRequested()) {
        const double now = secondsNow();
        window_->waitEvents(playing_ ? std::max(0.0, nextFrameDue - now) : kIdleWaitSeconds);
        paintWindow();
        window_->present();

        if (restartRequested_) {
            restartRequested_ = false;
            try {
                restart();
            } catch (const std::exception& error) {
                status_ = std::string("error: ") + error.what();
            }
        } else if (stepRequested_) {
            stepRequested_ = false;
            stepFrame();
        } else if (playing_ && secondsNow() >= nextFrameDue) {
            stepFrame();
            nextFrameDue = std::max(nextFrameDue + 1.0 / rate_, secondsNow() - kMaxLagSeconds);
        } else if (viewChanged_) {
            view_->replay(orbit_);
            viewChanged_ = false;
        }
        if (!playing_) {
            nextFrameDue = secondsNow();
        }
    }
    if (recording_) {
        stopRecording();
        std::printf("%s: %s\n", kProgram, status_.c_str());
    }
}

bool Viewer::runScript(const std::vector<ScriptCommand>& commands) {
    StagedFiles files;
    checkScript(commands, files);
    bool quit = false;
    for (const ScriptCommand& command : commands) {
        try {
            quit = runCommand(command, files);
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
                    throw std::runtime_error("unknown control label '" + command.label +
                                             "' (--list-controls shows the labels)");
                }
            } else if (command.kind == Kind::Shot || command.kind == Kind::WindowShot ||
                       command.kind == Kind::Record) {
                files.prepare(command.path);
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

// Gives whether the command was quit.
bool Viewer::runCommand(const ScriptCommand& command, StagedFiles& files) {
    using Kind = ScriptCommand::Kind;
    switch (command.kind) {
        case Kind::Step:
            // Exactly so many frames, whatever the wall clock; the window
            // shows each.
            for (int i = 0; i < command.frames; ++i) {
                stepFrame();
                paintWindow();
                window_->present();
                window_->waitEvents(0);
            }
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
