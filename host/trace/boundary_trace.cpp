#include "boundary_trace.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "hex_float.h"

namespace {

constexpr char kHeader[] = "boundary-trace 1";
constexpr char kClosing[] = "end";
constexpr char kInputMark[] = " ->";

BoundaryTrace* activeTrace = nullptr;

// The host's own callbacks, called by the traced ones.
AddControlFn hostAddControl = nullptr;
GetControlValueFn hostGetControlValue = nullptr;
GetTimeFn hostGetTime = nullptr;
HostModelFn hostSlot6 = nullptr, hostSlot7 = nullptr, hostSlot10 = nullptr;

std::string quoted(const char* text) {
    if (text == nullptr) {
        return "null";
    }
    std::string out = "\"";
    for (const char* c = text; *c != '\0'; ++c) {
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
    // What the plug-in does while this lives is recorded.
    struct InsideExport {
        InsideExport() { ++activeTrace->exportDepth_; }
        ~InsideExport() { --activeTrace->exportDepth_; }
        InsideExport(const InsideExport&) = delete;
        InsideExport& operator=(const InsideExport&) = delete;
    };

    static void addControl(int id, const char* label, float minimum, float maximum, float step,
                           float defaultValue) {
        BoundaryTrace::begin("addControl");
        BoundaryTrace::addInteger(id);
        activeTrace->line_ += ' ' + quoted(label);
        BoundaryTrace::addReal(minimum);
        BoundaryTrace::addReal(maximum);
        BoundaryTrace::addReal(step);
        BoundaryTrace::addReal(defaultValue);
        BoundaryTrace::end();
        hostAddControl(id, label, minimum, maximum, step, defaultValue);
    }

    static double getControlValue(int modelId, int controlId) {
        double value = hostGetControlValue(modelId, controlId);
        BoundaryTrace::input(
            "getControlValue " + std::to_string(modelId) + " " + std::to_string(controlId), &value,
            1);
        return value;
    }

    static double getTime() {
        double value = hostGetTime();
        BoundaryTrace::input("getTime", &value, 1);
        return value;
    }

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
            InsideExport inside;
            activeTrace->plugin_.getExportModelName(buffer);
        }
        BoundaryTrace::begin("return getExportModelName");
        // The host's buffer is zero-filled, so what was written ends with a zero.
        activeTrace->line_ += ' ' + quoted(buffer);
        BoundaryTrace::end();
    }

    static void patchControl(void* slot1, AddControlFn addControl, void* slot3, void* slot4,
                             GetControlValueFn getControlValue, HostModelFn s6, HostModelFn s7,
                             GetTimeFn getTime, void* slot9, HostModelFn s10) {
        BoundaryTrace::begin("export patchControl");
        BoundaryTrace::end();
        hostAddControl = addControl;
        hostGetControlValue = getControlValue;
        hostGetTime = getTime;
        hostSlot6 = s6;
        hostSlot7 = s7;
        hostSlot10 = s10;
        {
            InsideExport inside;
            activeTrace->plugin_.patchControl(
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
            activeTrace->plugin_.assignID(id);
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
            result = activeTrace->plugin_.init();
        }
        BoundaryTrace::begin("return init");
        BoundaryTrace::addInteger(result ? 1 : 0);
        BoundaryTrace::end();
        return result;
    }

    static void redrawDriver(int id, int second) {
        BoundaryTrace::begin("export redraw_driver");
        BoundaryTrace::addInteger(id);
        BoundaryTrace::addInteger(second);
        BoundaryTrace::end();
        {
            InsideExport inside;
            activeTrace->plugin_.redraw_driver(id, second);
        }
        BoundaryTrace::begin("return redraw_driver");
        BoundaryTrace::end();
    }
};

BoundaryTrace::BoundaryTrace(const std::string& path, const std::string& replayPath)
    : path_(path), replayPath_(replayPath) {
    if (activeTrace != nullptr) {
        throw std::logic_error("one boundary trace per process");
    }
    if (!replayPath.empty()) {
        std::ifstream in(replayPath, std::ios::binary);
        if (!in) {
            throw std::runtime_error("cannot read replay trace '" + replayPath + "'");
        }
        int number = 0;
        bool closed = false;
        for (std::string text; std::getline(in, text);) {
            ++number;
            if (number == 1 && text != kHeader) {
                throw std::runtime_error("'" + replayPath + "' is not a boundary trace");
            }
            closed = text == kClosing;
            const auto mark = text.find(kInputMark);
            if (mark == std::string::npos) {
                continue;
            }
            RecordedInput recorded{text.substr(0, mark), {}, number};
            for (const std::string& w : traceWords(text.substr(mark + sizeof kInputMark - 1))) {
                double v = 0;
                if (!parseHexFloat(w, v)) {
                    throw std::runtime_error("replay trace '" + replayPath + "' line " +
                                             std::to_string(number) + ": '" + w +
                                             "' is not a number");
                }
                recorded.values.push_back(v);
            }
            replay_.push_back(std::move(recorded));
        }
        if (!closed) {
            throw std::runtime_error("replay trace '" + replayPath + "' is incomplete");
        }
        replaying_ = true;
    }
    // Binary: the same bytes on every platform, no carriage returns.
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        throw std::runtime_error("cannot write trace file '" + path + "'");
    }
    std::fprintf(file_, "%s\n", kHeader);
    activeTrace = this;
}

BoundaryTrace::~BoundaryTrace() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
    activeTrace = nullptr;
}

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

void BoundaryTrace::finish() {
    if (error_.empty() && replaying_ && nextReplay_ != replay_.size()) {
        fail("the plug-in asked for " + std::to_string(nextReplay_) +
             " inputs, the replay trace '" + replayPath_ + "' has " +
             std::to_string(replay_.size()));
    }
    std::fprintf(file_, "%s\n", kClosing);
    const bool written = std::fflush(file_) == 0 && std::ferror(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!error_.empty()) {
        throw std::runtime_error(error_);
    }
    if (!written || !closed) {
        throw std::runtime_error("cannot write trace file '" + path_ + "'");
    }
}

void BoundaryTrace::fail(const std::string& message) {
    if (error_.empty()) {
        error_ = message;
        std::fprintf(file_, "error %s\n", message.c_str());
    }
}

bool BoundaryTrace::recording() {
    return activeTrace != nullptr && activeTrace->exportDepth_ > 0 &&
           activeTrace->libraryDepth_ == 0;
}

void BoundaryTrace::begin(const char* name) {
    if (activeTrace != nullptr) {
        activeTrace->line_ = name;
    }
}

void BoundaryTrace::addInteger(long long value) {
    if (activeTrace != nullptr) {
        activeTrace->line_ += ' ' + std::to_string(value);
    }
}

void BoundaryTrace::addEnum(unsigned value) {
    if (activeTrace != nullptr) {
        char text[16];
        std::snprintf(text, sizeof text, " 0x%x", value);
        activeTrace->line_ += text;
    }
}

void BoundaryTrace::addReal(double value) {
    if (activeTrace != nullptr) {
        activeTrace->line_ += ' ' + hexFloat(value);
    }
}

void BoundaryTrace::addText(const char* text) {
    if (activeTrace != nullptr) {
        activeTrace->line_ += ' ';
        activeTrace->line_ += text;
    }
}

void BoundaryTrace::end() {
    if (activeTrace != nullptr) {
        activeTrace->line_ += '\n';
        std::fputs(activeTrace->line_.c_str(), activeTrace->file_);
    }
}

void BoundaryTrace::input(const std::string& request, double* values, int count) {
    if (!recording()) {
        return;
    }
    BoundaryTrace& trace = *activeTrace;
    if (trace.replaying_ && trace.error_.empty()) {
        if (trace.nextReplay_ >= trace.replay_.size()) {
            trace.fail("replay: the plug-in asked for '" + request +
                       "' after the last input of the replay trace");
        } else {
            const RecordedInput& recorded = trace.replay_[trace.nextReplay_++];
            if (recorded.request != request ||
                recorded.values.size() != static_cast<std::size_t>(count)) {
                trace.fail("replay: the plug-in asked for '" + request + "', line " +
                           std::to_string(recorded.line) + " of the replay trace has '" +
                           recorded.request + "'");
            } else {
                std::memcpy(values, recorded.values.data(), sizeof(double) * count);
            }
        }
    }
    trace.line_ = request + kInputMark;
    for (int i = 0; i < count; ++i) {
        trace.line_ += ' ' + hexFloat(values[i]);
    }
    end();
}

void BoundaryTrace::enterLibrary() {
    if (activeTrace != nullptr) {
        ++activeTrace->libraryDepth_;
    }
}

void BoundaryTrace::leaveLibrary() {
    if (activeTrace != nullptr) {
        --activeTrace->libraryDepth_;
    }
}

std::vector<std::string> traceWords(const std::string& line) {
    std::vector<std::string> result;
    std::istringstream in(line);
    for (std::string w; in >> w;) {
        result.push_back(w);
    }
    return result;
}
