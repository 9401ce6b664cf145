// The plug-in's entry points and the callbacks it is handed, as the trace
// wraps them: each call records itself and calls the real one.

#include <limits>
#include <string>

#include "trace/boundary_trace.h"

namespace {

// The host's own callbacks, called by the traced ones.
AddControlFn hostAddControl = nullptr;
// Null until patchControl stores what the host passed. They are shared by the whole process, so a
// later patchControl replaces them for every traced callback.
GetControlValueFn hostGetControlValue = nullptr;
GetTimeFn hostGetTime = nullptr;
HostModelFn hostSlot6 = nullptr, hostSlot7 = nullptr, hostSlot10 = nullptr;

// Gives text as one printable ASCII token: a newline becomes \x0a and the two bytes c3 a9 become
// \xc3\xa9. A null pointer gives null without quotes, which keeps it apart from the text "null".
std::string quoted(const char* text) {
    if (text == nullptr) {
        return "null";
    }
    std::string out = "\"";
    for (const char* c = text; *c != '\0'; ++c) {
        // Where char is signed, bytes from 0x80 up are negative; unsigned, they compare correctly
        // with 0x7f and their upper four bits can index kDigits.
        const auto byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte >= 0x7f || byte == '"' || byte == '\\') {
            static const char kDigits[] = "0123456789abcdef";
            out += "\\x";
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0xf];
        } else {
            out += *c;
        }
    }
    return out + "\"";
}

}  // namespace

// Entry points and callbacks as the plug-in sees them: each records itself
// and calls the real one.
struct TracedEntryPoints {
    // Appends straight to the line being built, with the separating space, so it belongs between
    // begin and end.
    static void addQuoted(const char* text) {
        if (BoundaryTrace::writing()) {
            BoundaryTrace::active_->line_ += ' ' + quoted(text);
        }
    }

    // What the plug-in does while this lives is recorded.
    struct InsideExport {
        // A count and not a flag: if one entry point ran inside another, leaving the inner one
        // would not end the outer one. The destructor lowers it on an exception too, and copying
        // is deleted because a copy would lower it without having raised it.
        InsideExport() { ++BoundaryTrace::active_->exportDepth_; }
        ~InsideExport() { --BoundaryTrace::active_->exportDepth_; }
        InsideExport(const InsideExport&) = delete;
        InsideExport& operator=(const InsideExport&) = delete;
    };

    // Needs no null check: patchControl hands this out only when the host gave a callback to
    // forward to.
    static void addControl(int id, const char* label, float minimum, float maximum, float step,
                           float defaultValue) {
        BoundaryTrace::begin("addControl");
        BoundaryTrace::addInteger(id);
        addQuoted(label);
        BoundaryTrace::addReal(minimum);
        BoundaryTrace::addReal(maximum);
        BoundaryTrace::addReal(step);
        BoundaryTrace::addReal(defaultValue);
        BoundaryTrace::end();
        hostAddControl(id, label, minimum, maximum, step, defaultValue);
    }

    // The host is asked first, then input gets the value by pointer and can replace it, so in
    // replay the plug-in receives the traced value and not the host's.
    static double getControlValue(int modelId, int controlId) {
        double value = hostGetControlValue(modelId, controlId);
        // The request's text is made only where it is written or replayed:
        // a run without a trace allocates nothing per frame here.
        if (BoundaryTrace::takingInputs()) {
            BoundaryTrace::input(
                "getControlValue " + std::to_string(modelId) + " " + std::to_string(controlId),
                &value, 1);
        }
        return value;
    }

    static double getTime() {
        double value = hostGetTime();
        BoundaryTrace::input("getTime", &value, 1);
        BoundaryTrace::active_->frameClock_ = value;  // what the plug-in saw, replayed or not
        return value;
    }

    // The call is recorded even when the host left the slot null, since patchControl gives the
    // plug-in a function for these slots in either case.
    static void modelCall(const char* slot, HostModelFn host, int modelId, int value) {
        BoundaryTrace::begin(slot);
        BoundaryTrace::addInteger(modelId);
        BoundaryTrace::addInteger(value);
        BoundaryTrace::end();
        if (host != nullptr) {
            host(modelId, value);
        }
    }
    static void slot6(int m, int v) { modelCall("slot6", hostSlot6, m, v); }
    static void slot7(int m, int v) { modelCall("slot7", hostSlot7, m, v); }
    static void slot10(int m, int v) { modelCall("slot10", hostSlot10, m, v); }

    static void getExportModelName(char* buffer) {
        BoundaryTrace::begin("export getExportModelName");
        BoundaryTrace::end();
        {
            // The inner block ends this before the return line begins, so the depth covers the
            // plug-in's own run and nothing after it.
            InsideExport inside;
            BoundaryTrace::active_->plugin_.getExportModelName(buffer);
        }
        BoundaryTrace::begin("return getExportModelName");
        // The host's buffer is zero-filled, so what was written ends with a zero.
        addQuoted(buffer);
        BoundaryTrace::end();
    }

    static void patchControl(void* slot1, AddControlFn addControl, void* slot3, void* slot4,
                             GetControlValueFn getControlValue, HostModelFn s6, HostModelFn s7,
                             GetTimeFn getTime, void* slot9, HostModelFn s10) {
        BoundaryTrace::begin("export patchControl");
        BoundaryTrace::end();
        // Stored before the plug-in runs, because it may call the traced callbacks while still
        // inside patchControl.
        hostAddControl = addControl;
        hostGetControlValue = getControlValue;
        hostGetTime = getTime;
        hostSlot6 = s6;
        hostSlot7 = s7;
        hostSlot10 = s10;
        {
            InsideExport inside;
            // addControl, getControlValue and getTime stay null where the host's are null, so the
            // plug-in can still see that they are absent. Slots 1, 3, 4 and 9 pass through
            // untouched, and calls through them are not recorded.
            BoundaryTrace::active_->plugin_.patchControl(
                slot1, addControl != nullptr ? &TracedEntryPoints::addControl : nullptr, slot3,
                slot4, getControlValue != nullptr ? &TracedEntryPoints::getControlValue : nullptr,
                &TracedEntryPoints::slot6, &TracedEntryPoints::slot7,
                getTime != nullptr ? &TracedEntryPoints::getTime : nullptr, slot9,
                &TracedEntryPoints::slot10);
        }
        BoundaryTrace::begin("return patchControl");
        BoundaryTrace::end();
    }

    static void assignID(int id) {
        BoundaryTrace::begin("export assignID");
        BoundaryTrace::addInteger(id);
        BoundaryTrace::end();
        {
            InsideExport inside;
            BoundaryTrace::active_->plugin_.assignID(id);
        }
        BoundaryTrace::begin("return assignID");
        BoundaryTrace::end();
    }

    static bool init() {
        BoundaryTrace::begin("export init");
        BoundaryTrace::end();
        bool result = false;
        {
            InsideExport inside;
            result = BoundaryTrace::active_->plugin_.init();
        }
        BoundaryTrace::begin("return init");
        // Read after the plug-in has returned, so the trace holds the same answer the host gets: 1
        // for true, 0 for false.
        BoundaryTrace::addInteger(result ? 1 : 0);
        BoundaryTrace::end();
        return result;
    }

    static void redrawDriver(int id, int second) {
        BoundaryTrace::active_->startFrame();
        BoundaryTrace::begin("export redraw_driver");
        BoundaryTrace::addInteger(id);
        BoundaryTrace::addInteger(second);
        BoundaryTrace::end();
        BoundaryTrace& trace = *BoundaryTrace::active_;
        // Marks the frame as one in which the time was not read. getTime overwrites it, and after
        // several reads the last one stands. NaN is unequal even to itself, so test for it with
        // isnan.
        trace.frameClock_ = std::numeric_limits<double>::quiet_NaN();
        {
            InsideExport inside;
            trace.plugin_.redraw_driver(id, second);
        }
        BoundaryTrace::begin("return redraw_driver");
        BoundaryTrace::end();
        // The host's second argument is the frame's number.
        trace.endFrame(second);
        trace.watch_.endFrame(second, trace.frameClock_);
    }
};

// The functions handed back are static and have no trace of their own: they reach the plug-in
// through active_, which must point to this trace whenever the host calls them. The plug-in's
// table is copied into plugin_, so wrapping another one redirects the functions already handed
// out.
PluginEntryPoints BoundaryTrace::wrap(const PluginEntryPoints& plugin) {
    plugin_ = plugin;
    PluginEntryPoints traced;
    traced.getExportModelName = &TracedEntryPoints::getExportModelName;
    traced.patchControl = &TracedEntryPoints::patchControl;
    traced.assignID = &TracedEntryPoints::assignID;
    traced.init = &TracedEntryPoints::init;
    traced.redraw_driver = &TracedEntryPoints::redrawDriver;
    return traced;
}
