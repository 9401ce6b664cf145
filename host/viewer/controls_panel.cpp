#include "viewer/controls_panel.h"

#include <imgui.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr float kLabelWidth = 112.0f;  // pixels for the label column
constexpr float kSliderWidth = 168.0f;
ImVec4 outOfRangeColour() {
    return ImVec4(0.80f, 0.10f, 0.10f, 1.0f);
}

// The shortest decimal text that reads back as the float: "0.01", not
// "0.00999999977648258".
std::string shortest(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// A display format with as many decimals as the step has, or all the digits
// a value needs that lies between the steps (the default 0.5 of a control in
// steps of 1 must not show as 0).
std::string formatFor(float step, double value) {
    const std::string text = shortest(step);
    const auto point = text.find('.');
    const int decimals = point == std::string::npos || text.find('e') != std::string::npos
                             ? 0
                             : static_cast<int>(text.size() - point - 1);
    const std::string format = "%." + std::to_string(decimals) + "f";
    char shown[64];
    std::snprintf(shown, sizeof shown, format.c_str(), value);
    return std::strtod(shown, nullptr) == value ? format : "%.7g";
}

// The nearest whole number of steps, the step read as the decimal it was
// written as, so that 0.01 steps give 0.3 and not 0.2999999932944775.
double snapped(double value, float step) {
    if (!(step > 0)) {
        return value;
    }
    const double decimalStep = std::strtod(shortest(step).c_str(), nullptr);
    return std::round(value / decimalStep) * decimalStep;
}

}  // namespace

void ControlsPanel::draw(HostSession& session) {
    ImGui::Text("model '%s': %zu controls", session.modelName().c_str(), session.controls().size());
    if (ImGui::Button("reset all")) {
        for (std::size_t i = 0; i < session.controls().size(); ++i) {
            session.setValueAt(i, session.controls()[i].defaultValue);
        }
    }
    ImGui::SameLine();
    ImGui::TextDisabled("Ctrl+click a slider to type a value");
    ImGui::Separator();
    rowsDrawn_.clear();
    for (std::size_t i = 0; i < session.controls().size(); ++i) {
        drawRow(session, i);
        rowsDrawn_.push_back(i);
    }
}

void ControlsPanel::drawRow(HostSession& session, std::size_t index) {
    const Control& control = session.controls()[index];
    const bool outside = !control.inRange(control.value);
    ImGui::PushID(static_cast<int>(index));
    ImGui::AlignTextToFramePadding();
    if (outside) {
        ImGui::TextColored(outOfRangeColour(), "%s", control.label.c_str());
    } else {
        ImGui::TextUnformatted(control.label.c_str());
    }
    ImGui::SameLine(kLabelWidth);
    ImGui::SetNextItemWidth(kSliderWidth);
    double value = control.value;
    const double minimum = control.minimum, maximum = control.maximum;
    const std::string format = formatFor(control.step, control.value);
    if (outside) {
        ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(1.0f, 0.78f, 0.78f, 1.0f));
    }
    const bool changed =
        ImGui::SliderScalar("##value", ImGuiDataType_Double, &value, &minimum, &maximum,
                            format.c_str(), ImGuiSliderFlags_NoRoundToFormat);
    if (outside) {
        ImGui::PopStyleColor();
    }
    if (ImGui::IsItemHovered()) {
        ImGui::SetTooltip("id %d  value %.9g\nrange %s to %s, step %s, default %s%s", control.id,
                          control.value, shortest(control.minimum).c_str(),
                          shortest(control.maximum).c_str(), shortest(control.step).c_str(),
                          shortest(control.defaultValue).c_str(),
                          outside ? "\noutside its range: passed on as it is" : "");
    }
    if (changed && std::isfinite(value)) {
        // A drag moves in steps; a typed value (the mouse is up) stays as typed.
        session.setValueAt(index, ImGui::IsMouseDown(ImGuiMouseButton_Left)
                                      ? snapped(value, control.step)
                                      : value);
    }
    ImGui::SameLine();
    if (ImGui::SmallButton("reset")) {
        session.setValueAt(index, control.defaultValue);
    }
    if (outside) {
        ImGui::SameLine();
        ImGui::TextColored(outOfRangeColour(), "out of range");
    }
    ImGui::PopID();
}
