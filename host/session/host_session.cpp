#include "session/host_session.h"

#include <algorithm>
#include <stdexcept>

#include "session/quoted_input.h"

namespace {

HostSession* activeSession = nullptr;

}  // namespace

// The callback table's functions, friends of the session they serve.
struct HostCallbackTable {
    static void addControl(int id, const char* label, float minimum, float maximum, float step,
                           float defaultValue) {
        Control control{
            id, label != nullptr ? label : "", minimum, maximum, step, defaultValue, defaultValue};
        auto& controls = activeSession->controls_;
        auto same = std::find_if(controls.begin(), controls.end(),
                                 [id](const Control& c) { return c.id == id; });
        if (same != controls.end()) {
            *same = control;  // a declaration made again replaces the earlier one
        } else {
            controls.push_back(control);
        }
    }

    // Controls that were never registered read as 0.
    static double getControlValue(int /*modelId: the host has one model*/, int controlId) {
        for (const Control& control : activeSession->controls_) {
            if (control.id == controlId) {
                return control.value;
            }
        }
        return 0.0;
    }

    static double getTime() { return activeSession->time_; }

    // Slots the plug-in may store but has no use for.
    static void ignoreModelCall(int, int) {}
};

HostSession::HostSession(const PluginEntryPoints& plugin) : plugin_(plugin) {
    activeSession = this;

    // Generous and zero-filled: the plug-in writes its name without a length limit.
    char name[256] = {};
    plugin_.getExportModelName(name);
    name[sizeof name - 1] = '\0';
    modelName_ = name;

    using Table = HostCallbackTable;
    plugin_.patchControl(nullptr, &Table::addControl, nullptr, nullptr, &Table::getControlValue,
                         &Table::ignoreModelCall, &Table::ignoreModelCall, &Table::getTime, nullptr,
                         &Table::ignoreModelCall);
    plugin_.assignID(kModelId);
    initSucceeded_ = plugin_.init();
}

HostSession::~HostSession() {
    activeSession = nullptr;
}

const Control& HostSession::setByLabel(const std::string& label, double value) {
    for (Control& control : controls_) {
        if (control.label == label) {
            control.value = value;
            return control;
        }
    }
    throw std::runtime_error("unknown control label " + quotedInput(label) +
                             " (--list-controls shows the labels)");
}

void HostSession::drawFrame(double time, int frameNumber) {
    time_ = time;
    plugin_.redraw_driver(kModelId, frameNumber);
}
