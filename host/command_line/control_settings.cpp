/*
 * Applies the user's control values to a host session and prints the table of registered controls.
 * A LABEL=VALUE text becomes a ControlSetting in parseSetting, and applySettings later passes each
 * one through setControl to the session.
 */
#include "command_line/control_settings.h"

#include <algorithm>
#include <cstdio>

#include "command_line/number_syntax.h"
#include "command_line/option_scan.h"
#include "session/quoted_input.h"

Options::ControlSetting parseSetting(const std::string& text) {
    // The value never holds '=', a label might.
    const auto equals = text.rfind('=');
    // The position 0 is refused as well, since "=2" has no label. For "back time=2" it is 9, which
    // leaves the label "back time".
    if (equals == std::string::npos || equals == 0) {
        badCommandLine("--set: " + quotedInput(text) + " is not LABEL=VALUE");
    }
    const std::string label = text.substr(0, equals);
    return {label, parseFiniteNumber(text.substr(equals + 1), "--set " + escapedInput(label))};
}

const Control& setControl(HostSession& session, const std::string& label, double value,
                          const char* program) {
    // The value is set before its range is looked at, so the warning never holds it back.
    const Control& control = session.setByLabel(label, value);
    // A host passes such a value on; the user should still know.
    if (!control.inRange(value)) {
        std::fprintf(stderr,
                     "%s: warning: control '%s' set to %g, outside its range %g to %g; passing "
                     "it on\n",
                     program, control.label.c_str(), value, control.minimum, control.maximum);
    }
    return control;
}

void applySettings(HostSession& session, const std::vector<Options::ControlSetting>& settings,
                   const char* program) {
    // A label given twice is set twice, in order.
    for (const auto& setting : settings) {
        setControl(session, setting.label, setting.value, program);
    }
}

void printControls(const std::string& modelName, const std::vector<Control>& controls) {
    // Starts at the length of the heading "label", so short labels do not pull the columns out of
    // line. The cast is needed because the * in the format takes an int.
    int labelWidth = 5;
    for (const Control& control : controls) {
        labelWidth = std::max(labelWidth, static_cast<int>(control.label.size()));
    }
    std::printf("model '%s', %zu controls:\n", modelName.c_str(), controls.size());
    std::printf("%4s  %-*s  %10s  %10s  %10s  %10s\n", "id", labelWidth, "label", "minimum",
                "maximum", "step", "default");
    for (const Control& control : controls) {
        std::printf("%4d  %-*s  %10g  %10g  %10g  %10g\n", control.id, labelWidth,
                    control.label.c_str(), control.minimum, control.maximum, control.step,
                    control.defaultValue);
    }
}
