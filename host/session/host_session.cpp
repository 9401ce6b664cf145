#include "session/host_session.h"

#include <algorithm>
#include <stdexcept>

#include "session/plugin_faults.h"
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

namespace {

// Every call of the plug-in: a fault inside it names the entry point and the
// frame, and so does an exception that leaves it.
template <typename Call>
auto callPlugin(const char* entryPoint, int frame, Call&& call) {
    const PluginCall inside(entryPoint, frame);
    try {
        return call();
    } catch (...) {
        throwEscapedException(entryPoint, frame);
    }
}

}  // namespace

HostSession::HostSession(const PluginEntryPoints& plugin) : plugin_(plugin) {
    activeSession = this;

    // Generous and zero-filled: the plug-in writes its name without a length
    // limit; one written past the end faults and is named.
    {
        ModelNameBuffer name;
        callPlugin("getExportModelName", -1, [&] { plugin_.getExportModelName(name.data()); });
        modelName_ = name.name();
    }

    using Table = HostCallbackTable;
    callPlugin("patchControl", -1, [&] {
        plugin_.patchControl(nullptr, &Table::addControl, nullptr, nullptr, &Table::getControlValue,
                             &Table::ignoreModelCall, &Table::ignoreModelCall, &Table::getTime,
                             nullptr, &Table::ignoreModelCall);
    });
    callPlugin("assignID", -1, [&] { plugin_.assignID(kModelId); });
    initSucceeded_ = callPlugin("init", -1, [&] { return plugin_.init(); });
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
    callPlugin("redraw_driver", frameNumber, [&] { plugin_.redraw_driver(kModelId, frameNumber); });
}
