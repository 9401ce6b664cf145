/*
 * Lays out three fixed ImGui windows over the whole display and turns clicks, drags, wheel notches
 * and key presses into changes of the viewer's state. One paint runs from beginFrame through the
 * widgets and the keys to render, which leaves the result in the back buffer; presenting it is up
 * to the caller. Play, step, restart and view changes only set flags or the orbit, whereas the
 * step length, the picture, the recording and the exports are called straight from their widgets,
 * inside the paint.
 */
#include "viewer/viewer.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

// The viewer's window: the controls panel on the left, the 3-D view to its
// right and the timeline under the view, drawn with Dear ImGui every time the
// window is painted. What the user asks for is noted here and done by the
// running loop, between paints.

namespace {

// The mouse on the view: degrees of orbit per pixel dragged, zoom per wheel notch.
constexpr double kDegreesPerPixel = 0.4;
// A factor, not an amount, so that notches in and out cancel: two in give 1.21, two back give 1
// again.
constexpr double kZoomPerNotch = 1.1;
constexpr double kMinZoom = 0.2, kMaxZoom = 10.0;
constexpr double kMaxTilt = 89.0;
constexpr double kMinRate = 0.1, kMaxRate = 240.0;

}  // namespace

void Viewer::paintWindow() {
    window_->beginFrame();
    drawInterface();
    // The widgets are drawn by now, so a key that toggles play changes the button's label only at
    // the next paint.
    handleKeys();
    window_->render();
}

void Viewer::drawInterface() {
    const ImGuiIO& io = ImGui::GetIO();
    const ImGuiWindowFlags fixed = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoBringToFrontOnFocus;
    // Position and size are given anew at every paint, so the three windows follow a resize: the
    // panel keeps its width, the timeline its height, and the view takes the rest.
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
    // The wheel over the view means zoom, so it must not scroll the window as well.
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
    // ImGui asserts on an invisible button of zero size, and the scale below would come out as
    // zero or less.
    if (area.x < 1 || area.y < 1) {
        return;
    }
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // Makes the whole area one item, so that a drag begun on it goes on turning the view when the
    // mouse leaves it. It moves the layout cursor, hence the origin is read first.
    ImGui::InvisibleButton("view", area);
    if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
        // MouseDelta is the movement since the last frame, so the turns add up over a drag: 100
        // pixels in all make 40 degrees.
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
    // The smaller ratio makes both sides fit: a 640x480 picture in an area of 1000x600 gets
    // min(1.5625, 1.25) = 1.25, is drawn 800x600 and starts 100 pixels in from the left.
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
        // A flag, not a count: presses made before it is read merge into one.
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
        // NaN compares false with both limits and would pass through clamp unchanged, hence the
        // separate test. A typed 0 becomes 0.1, and 1000 becomes 240.
        rate_ = std::isfinite(rate_) ? std::clamp(rate_, kMinRate, kMaxRate) : kDefaultRate;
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
            // Null stands where a script passes its StagedFiles.
            startRecording(nullptr, outputPath("recording", "gif"));
        }
    }
    ImGui::SameLine();
    if (ImGui::Button("export glTF")) {
        exportBake(nullptr, outputPath("played", "glb"));
    }
    ImGui::SameLine();
    if (ImGui::Button("export page")) {
        exportBake(nullptr, outputPath("played", "html"));
    }
    // The folder the buttons write into, and what the last action did.
    ImGui::TextUnformatted("files into");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(200);
    ImGui::InputText("##directory", outputDirectory_, sizeof outputDirectory_);
    ImGui::SameLine();
    ImGui::TextUnformatted(status_.c_str());
}

// Keys typed into a text field stay there.
void Viewer::handleKeys() {
    const bool typing = ImGui::GetIO().WantTextInput;
    // The queue is emptied even while the user types; otherwise those keys would act as shortcuts
    // once the text field is left.
    for (int key : window_->takeKeyPresses()) {
        if (typing) {
            continue;
        }
        if (key == GLFW_KEY_SPACE) {
            playing_ = !playing_;
        } else if (key == GLFW_KEY_RIGHT) {
            stepRequested_ = true;
        } else if (key == GLFW_KEY_R) {
            restartRequested_ = true;
        } else if (key == GLFW_KEY_ESCAPE) {
            window_->requestClose();
        }
    }
}
