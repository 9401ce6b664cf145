// The live page's host: plugin-host's own session, clock, boundary trace,
// settings and frame set-up, compiled into one WebAssembly module with the
// plug-in. The page's script drives it through the functions below (the
// module's exports) and answers the OpenGL calls of the plug-in and of the
// host's frame (render/gl_frame.h) with its fixed-function layer over WebGL.
// One run per module: a fresh module is a fresh load of the plug-in.

#include <emscripten/emscripten.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "command_line/control_settings.h"
#include "command_line/number_syntax.h"
#include "command_line/options.h"
#include "render/camera.h"
#include "render/gl_frame.h"
#include "session/host_session.h"
#include "session/timeline.h"
#include "trace/boundary_trace.h"

// The plug-in's entry points, linked in (src/plugin/exports.cpp).
extern "C" {
void getExportModelName(char* buffer);
void patchControl(void* slot1, AddControlFn addControl, void* slot3, void* slot4,
                  GetControlValueFn getControlValue, HostModelFn slot6, HostModelFn slot7,
                  GetTimeFn getTime, void* slot9, HostModelFn slot10);
void assignID(int id);
bool init();
void redraw_driver(int id, int second);
}

namespace {

// The name the host's messages start with, as plugin-host's start with its own.
constexpr char kProgram[] = "zorbel-live";

// What a plugin-host run holds, kept from the first frame to the last.
struct LiveRun {
    BoundaryTrace trace{kProgram};
    std::vector<Options::ControlSetting> settings;  // in the order given, until the start
    std::optional<HostSession> session;
    Timeline timeline{Options().start, Options().step};
    int lastFrame = -1;
    double lastTime = 0;
    std::string fingerprint;
};

LiveRun* run = nullptr;  // made by the first call: no work before main
std::string message;     // of the last refusal

LiveRun& theRun() {
    if (run == nullptr) {
        run = new LiveRun;
    }
    return *run;
}

// Does what, giving true; or keeps the message of the error it throws.
template <typename What>
bool refusing(const What& what) {
    try {
        what();
        return true;
    } catch (const std::exception& error) {
        message = error.what();
        return false;
    }
}

const Control* control(int index) {
    if (run == nullptr || !run->session || index < 0 ||
        index >= static_cast<int>(run->session->controls().size())) {
        return nullptr;
    }
    return &run->session->controls()[static_cast<std::size_t>(index)];
}

void prepareView(int width, int height, int pixelWidth, int pixelHeight, double yaw, double tilt,
                 double zoom) {
    prepareFrame(Camera::framingScene(width, height, {yaw, tilt, zoom}), pixelWidth, pixelHeight);
}

}  // namespace

extern "C" {

// The message of the last call that refused.
EMSCRIPTEN_KEEPALIVE const char* live_message() {
    return message.c_str();
}

// A setting LABEL=VALUE, read as plugin-host reads --set; before live_start.
// False, with the host's message, for one it refuses.
EMSCRIPTEN_KEEPALIVE int live_add_setting(const char* text) {
    return refusing([text] { theRun().settings.push_back(parseSetting(text)); });
}

// The frame to open at, 0 to the host's last; -1, with the message, if text
// is not one.
EMSCRIPTEN_KEEPALIVE int live_parse_frame(const char* text) {
    int frame = -1;
    refusing([&] { frame = parseWholeNumber(text, "frame", 0, Options::kMaxFrames - 1); });
    return frame;
}

// The number of frames a run plays at most, as plugin-host's --frames.
EMSCRIPTEN_KEEPALIVE int live_max_frames() {
    return Options::kMaxFrames;
}

// The host time between two frames, plugin-host's default step.
EMSCRIPTEN_KEEPALIVE double live_step() {
    return Options().step;
}

// Starts the plug-in as plugin-host does (model name, callback table, model
// id, init), every call traced and each frame fingerprinted, then applies the
// settings in their order; a value outside its control's range is passed on
// with the host's warning on stderr. False, with the message, if init fails
// or a label is not registered.
EMSCRIPTEN_KEEPALIVE int live_start() {
    return refusing([] {
        LiveRun& live = theRun();
        installBoundaryHooks(nullptr);
        live.trace.fingerprintFrames();
        live.session.emplace(live.trace.wrap(PluginEntryPoints{&getExportModelName, &patchControl,
                                                               &assignID, &init, &redraw_driver}));
        if (!live.session->initSucceeded()) {
            throw std::runtime_error("the plug-in's init returned false");
        }
        applySettings(*live.session, live.settings, kProgram);
    });
}

EMSCRIPTEN_KEEPALIVE const char* live_model_name() {
    return run != nullptr && run->session ? run->session->modelName().c_str() : "";
}

// The registered controls, in their order: label, and the numbers by field
// (0 minimum, 1 maximum, 2 step, 3 default, as registered; 4 the value the
// host keeps and hands the plug-in).
EMSCRIPTEN_KEEPALIVE int live_control_count() {
    return run != nullptr && run->session ? static_cast<int>(run->session->controls().size()) : 0;
}

EMSCRIPTEN_KEEPALIVE const char* live_control_label(int index) {
    const Control* c = control(index);
    return c != nullptr ? c->label.c_str() : "";
}

EMSCRIPTEN_KEEPALIVE double live_control_number(int index, int field) {
    const Control* c = control(index);
    if (c == nullptr) {
        return 0;
    }
    switch (field) {
        case 0:
            return c->minimum;
        case 1:
            return c->maximum;
        case 2:
            return c->step;
        case 3:
            return c->defaultValue;
        default:
            return c->value;
    }
}

// A setting LABEL=VALUE while the run goes on: the plug-in reads it from the
// next frame on. False, with the message, for one the host refuses.
EMSCRIPTEN_KEEPALIVE int live_set(const char* text) {
    return refusing([text] {
        if (run == nullptr || !run->session) {
            throw std::logic_error("no run to set");
        }
        const Options::ControlSetting setting = parseSetting(text);
        setControl(*run->session, setting.label, setting.value, kProgram);
    });
}

// Every control back to its registered default, from the next frame on.
EMSCRIPTEN_KEEPALIVE void live_reset_controls() {
    if (run != nullptr && run->session) {
        for (std::size_t i = 0; i < run->session->controls().size(); ++i) {
            run->session->setValueAt(i, run->session->controls()[i].defaultValue);
        }
    }
}

// Whether the run has diverged: a frame drew a vertex that is not a finite
// number (the watch has said so on stderr). It plays no more frames.
EMSCRIPTEN_KEEPALIVE int live_diverged() {
    return run != nullptr && run->trace.divergenceWatch().nonFiniteSeen();
}

// Plays the next frame at the host's time for it, into the host's view of a
// width x height picture of pixelWidth x pixelHeight pixels, seen from the
// orbit (degrees, degrees, factor). False if none is played: the run has not
// started, has diverged or has played the host's last frame.
EMSCRIPTEN_KEEPALIVE int live_play_frame(int width, int height, int pixelWidth, int pixelHeight,
                                         double yaw, double tilt, double zoom) {
    if (run == nullptr || !run->session || live_diverged() ||
        run->timeline.frame() >= Options::kMaxFrames) {
        return 0;
    }
    LiveRun& live = *run;
    prepareView(width, height, pixelWidth, pixelHeight, yaw, tilt, zoom);
    live.lastFrame = live.timeline.frame();
    live.lastTime = live.timeline.time();
    live.session->drawFrame(live.lastTime, live.lastFrame);
    live.fingerprint = FrameFingerprint::hex(live.trace.frameFingerprint());
    live.timeline.advance();
    return 1;
}

// The host's view set up again, for the frame last played seen anew.
EMSCRIPTEN_KEEPALIVE void live_view(int width, int height, int pixelWidth, int pixelHeight,
                                    double yaw, double tilt, double zoom) {
    prepareView(width, height, pixelWidth, pixelHeight, yaw, tilt, zoom);
}

// The frame last played (-1 before the first), its host time and fingerprint.
EMSCRIPTEN_KEEPALIVE int live_frame() {
    return run != nullptr ? run->lastFrame : -1;
}

EMSCRIPTEN_KEEPALIVE double live_time() {
    return run != nullptr ? run->lastTime : 0;
}

EMSCRIPTEN_KEEPALIVE const char* live_fingerprint() {
    return run != nullptr ? run->fingerprint.c_str() : "";
}

}  // extern "C"
