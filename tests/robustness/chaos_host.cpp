// Byte format. Every operation starts with one byte o; o & 15 selects it:
//
//   0..7   redraw_driver: a clock byte (below, with its payload), then a byte a:
//          a & 3 the host's matrix mode (0, 1 model-view, 2 projection,
//          3 texture), (a >> 2) & 3 extra levels the host has pushed on the
//          model-view stack, a & 16: the model id follows (4 bytes) instead of
//          the assigned one, a & 32: the second argument follows (4 bytes)
//          instead of 0.
//   8      patchControl: a byte f. A used slot is null when both of its bits
//          are set: add-control f & 3, control value f & 12, clock f & 48.
//          f & 64 hands over the second table of callbacks, f & 128 comes from
//          a new host that holds no control values yet.
//   9      init.
//   10     assignID: the id follows (4 bytes).
//   11     getExportModelName: a byte n (255: a null buffer, otherwise 7 + n % 33
//          bytes) and the byte the buffer is filled with.
//   12..14 the host sets a control: a byte c, c % 20 is control c % 20 + 1, or
//          19: the answer for ids the host holds no value for; then a value
//          byte (below, with its payload).
//   15     the host puts every control it holds back to its declared default.
//
// Clock byte k (the host's clock starts at 0):
//   0..149 forward 1/32; 150..169 forward (next + 1) / 512; 170..179 the same
//   again; 180..189 forward (k - 180) * 1.25e-5, on both sides of the smallest
//   step; 190..199 back (next + 1) / 16; 200..205 zero; 206..211 -(next + 1) / 8;
//   212..217 NaN; 218..221 +infinity; 222..225 -infinity; 226..233 forward
//   10^(next % 309); 234..239 an extreme value (next % 8); 240..255 the 8 bytes
//   that follow as a double. A value that is not finite is a glitch: the host's
//   own clock keeps its value.
//
// Value byte v, for a control with its declared range and default:
//   0..69 the default; 70..129 in range (2 bytes); 130..149 up to one range
//   width outside it (2 bytes); 150..159 zero (odd v: -0); 160..169 1 (odd: -1);
//   170..179 huge (next % 8); 180..189 NaN (odd: negative); 190..199 infinity
//   (odd: negative); 200..209 tiny (next % 6); 210..255 the 8 bytes that follow
//   as a double.
//
// Past the end of the stream every byte reads 0.

#include "chaos_host.h"

#include <GL/gl.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

#include "linked_plugin.h"
#include "plugin/control_set.h"
#include "plugin/plugin_state.h"
#include "scene/ball_controller.h"
#include "scene/body_tables.h"
#include "scene/build_scene.h"
#include "scene/rigidity_switch.h"

namespace {

ChaosHost* current = nullptr;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kTraceLength = 16;

const double kExtremeClocks[8] = {DBL_MAX, -DBL_MAX,           DBL_MIN, DBL_TRUE_MIN, -DBL_TRUE_MIN,
                                  1e-300,  9007199254740992.0, -0.0};
// Beyond the float range, at its edge, and past float precision.
const double kHugeValues[8] = {1e300, -1e300, DBL_MAX, -DBL_MAX, 3.5e38, -3.5e38, 1e39, 16777217.0};
const double kTinyValues[6] = {DBL_TRUE_MIN, -DBL_TRUE_MIN, DBL_MIN, 1e-310, FLT_MIN / 2.0, 1e-45};

template <typename T>
void append(std::vector<unsigned char>& out, const T& value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

// Everything of the linked plug-in that a frame that does not advance must
// leave alone: the particles, the controller, the rigidity set. Bitwise, so
// that NaN compares equal to the same NaN.
std::vector<unsigned char> simulationState() {
    std::vector<unsigned char> out;
    if (plugin.scene.sceneSystem == nullptr) {
        return out;
    }
    for (const Particle* p : plugin.scene.sceneSystem->particles) {
        append(out, p->position);
        append(out, p->velocity);
    }
    const BallControllerState& s = plugin.scene.ballController;
    append(out, s.captured);
    append(out, s.hit);
    append(out, s.blockArrived);
    append(out, s.anticipating);
    append(out, s.finished);
    append(out, s.hitTime);
    append(out, s.prevDepth);
    append(out, s.frameCount);
    append(out, s.targetFrames);
    append(out, s.basePositions);
    append(out, s.targetPositions);
    append(out, s.stepOffsets);
    append(out, plugin.scene.angleForcesInstalled);
    append(out, plugin.scene.sceneSystem->forces.size());
    return out;
}

bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

const char* callbackName(int table) {
    return table == 0 ? "the first table" : "the second table";
}

}  // namespace

class ChaosHost::Bytes {
  public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool atEnd() const { return position_ >= size_; }
    std::uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }
    std::uint16_t u16() {
        const std::uint16_t low = byte();
        return static_cast<std::uint16_t>(low | (byte() << 8));
    }
    std::uint32_t u32() {
        const std::uint32_t low = u16();
        return low | (static_cast<std::uint32_t>(u16()) << 16);
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    double float64() {
        const std::uint64_t low = u32();
        return std::bit_cast<double>(low | (static_cast<std::uint64_t>(u32()) << 32));
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

ChaosHost::ChaosHost(const PluginEntryPoints& entry, bool linkedState)
    : plugin_(entry), linked_(linkedState) {
    current = this;
}

ChaosHost::~ChaosHost() {
    if (current == this) {
        current = nullptr;
    }
}

void ChaosHost::violate(const std::string& what) {
    if (failure_.empty()) {
        failure_ = what;
    }
}

void ChaosHost::note(const char* format, ...) {
    char line[192];
    const int n = std::snprintf(line, sizeof line, "%d: ", operation_);
    va_list args;
    va_start(args, format);
    std::vsnprintf(line + n, sizeof line - n, format, args);
    va_end(args);
    if (trace_.size() == kTraceLength) {
        trace_.erase(trace_.begin());
    }
    trace_.emplace_back(line);
    if (echo_) {
        std::fprintf(stderr, "chaos host: %s\n", line);
    }
}

template <typename Call>
void ChaosHost::call(const char* entry, Call&& body) {
    ++calls_;
    try {
        body();
    } catch (...) {
        violate(std::string("an exception escaped ") + entry);
    }
}

// ---- The callbacks the plug-in gets, one set per table. ----

template <int Table>
void ChaosHost::addControlOf(int id, const char* label, float minimum, float maximum, float step,
                             float defaultValue) {
    ChaosHost& h = *current;
    if (Table != h.table_) {
        h.violate(std::string("add-control of a replaced table called: ") + callbackName(Table));
    }
    if (h.phase_ != Phase::Init) {
        h.violate("add-control called outside init");
    }
    h.registrations_.push_back({id, label, minimum, maximum, step, defaultValue});
    if (id >= 1 && id <= kControlCount && !h.holds_[id]) {
        h.values_[id] = defaultValue;
        h.holds_[id] = true;
    }
}

template <int Table>
double ChaosHost::controlValueOf(int model, int control) {
    ChaosHost& h = *current;
    if (Table != h.table_) {
        h.violate(std::string("control value of a replaced table read: ") + callbackName(Table));
    }
    if (h.phase_ != Phase::Frame) {
        h.violate("a control read outside a frame");
    } else if (model != h.frameId_) {
        h.violate("control " + std::to_string(control) + " read with model id " +
                  std::to_string(model) + " in a frame for " + std::to_string(h.frameId_));
    }
    if (control < 1 || control > kControlCount) {
        h.violate("a read of control id " + std::to_string(control));
        return h.unheldAnswer_;
    }
    return h.holds_[control] ? h.values_[control] : h.unheldAnswer_;
}

template <int Table>
double ChaosHost::timeOf() {
    ChaosHost& h = *current;
    if (Table != h.table_) {
        h.violate(std::string("clock of a replaced table read: ") + callbackName(Table));
    }
    if (h.phase_ != Phase::Frame) {
        h.violate("the clock read outside a frame");
    }
    ++h.frameTimeReads_;
    return h.frameClock_;
}

void ChaosHost::unusedSlot(int, int) {
    current->violate("a callback of an unused slot called");
}

// ---- Playing. ----

std::string ChaosHost::play(const std::uint8_t* data, std::size_t size, int maxOperations) {
    current = this;
    Bytes in(data, size);
    while (glGetError() != GL_NO_ERROR) {
    }
    glMatrixMode(GL_MODELVIEW);
    for (operation_ = 0; operation_ < maxOperations && !in.atEnd() && failure_.empty();
         ++operation_) {
        const std::uint8_t o = in.byte();
        const int kind = o & 15;
        if (kind <= 7) {
            frame(in);
        } else if (kind == 8) {
            patch(in);
        } else if (kind == 9) {
            initialise();
        } else if (kind == 10) {
            assign(in);
        } else if (kind == 11) {
            modelName(in);
        } else if (kind <= 14) {
            setControl(in);
        } else {
            restoreDefaults();
        }
    }
    // Leave the context as the next session expects it.
    glMatrixMode(GL_MODELVIEW);
    GLint depth = 1;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    for (; depth > 1; --depth) {
        glPopMatrix();
    }
    glLoadIdentity();
    if (failure_.empty()) {
        return {};
    }
    std::string report = failure_ + "\nlast operations:";
    for (const std::string& line : trace_) {
        report += "\n  " + line;
    }
    return report;
}

double ChaosHost::decodeClock(Bytes& in) {
    const int k = in.byte();
    double t = clock_;
    if (k < 150) {
        t = clock_ + 1.0 / 32.0;
    } else if (k < 170) {
        t = clock_ + (in.byte() + 1) / 512.0;
    } else if (k < 180) {
        t = clock_;
    } else if (k < 190) {
        t = clock_ + (k - 180) * 1.25e-5;
    } else if (k < 200) {
        t = clock_ - (in.byte() + 1) / 16.0;
    } else if (k < 206) {
        t = 0.0;
    } else if (k < 212) {
        t = -(in.byte() + 1) / 8.0;
    } else if (k < 218) {
        t = kNaN;
    } else if (k < 222) {
        t = kInfinity;
    } else if (k < 226) {
        t = -kInfinity;
    } else if (k < 234) {
        t = clock_ + std::pow(10.0, in.byte() % 309);
    } else if (k < 240) {
        t = kExtremeClocks[in.byte() % 8];
    } else {
        t = in.float64();
    }
    if (std::isfinite(t)) {
        clock_ = t;
    }
    return t;
}

double ChaosHost::decodeValue(Bytes& in, int controlId) {
    double low = 0.0;
    double high = 1.0;
    double fallback = 0.0;
    if (controlId >= 1 && controlId <= kControlCount) {
        const ControlDeclaration& d = controlDeclarations[controlId - 1];
        low = d.minimum;
        high = d.maximum;
        fallback = d.defaultValue;
    }
    const double width = high - low;
    const int v = in.byte();
    const bool odd = (v & 1) != 0;
    if (v < 70) {
        return fallback;
    }
    if (v < 130) {
        return low + width * (in.u16() / 65535.0);
    }
    if (v < 150) {
        return (low - width) + 3.0 * width * (in.u16() / 65535.0);
    }
    if (v < 160) {
        return odd ? -0.0 : 0.0;
    }
    if (v < 170) {
        return odd ? -1.0 : 1.0;
    }
    if (v < 180) {
        return kHugeValues[in.byte() % 8];
    }
    if (v < 190) {
        return odd ? -kNaN : kNaN;
    }
    if (v < 200) {
        return odd ? -kInfinity : kInfinity;
    }
    if (v < 210) {
        return kTinyValues[in.byte() % 6];
    }
    return in.float64();
}

void ChaosHost::frame(Bytes& in) {
    const double t = decodeClock(in);
    const int a = in.byte();
    const int id = (a & 16) != 0 ? in.i32() : assignedId_;
    const int second = (a & 32) != 0 ? in.i32() : 0;
    note("redraw_driver(%d, %d) at clock %.17g (host mode %d, %d extra levels)", id, second, t,
         a & 3, (a >> 2) & 3);

    // The host's own matrix state when it calls.
    static const GLenum kModes[4] = {GL_MODELVIEW, GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE};
    glMatrixMode(GL_MODELVIEW);
    GLint depth = 1;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    // At most 4 levels: the host always leaves the plug-in room to push.
    const int wanted = 1 + ((a >> 2) & 3);
    for (; depth < wanted; ++depth) {
        glPushMatrix();
    }
    for (; depth > wanted; --depth) {
        glPopMatrix();
    }
    glMatrixMode(kModes[a & 3]);

    const bool ready = sceneBuilt_ && hasControlValue_ && hasTime_;
    const std::vector<unsigned char> before =
        linked_ ? simulationState() : std::vector<unsigned char>{};
    const double blockBefore = linked_ ? plugin.scene.blockX : 0.0;
    const double previousTime = simulationTime_;

    phase_ = Phase::Frame;
    frameId_ = id;
    frameClock_ = t;
    frameTimeReads_ = 0;
    call("redraw_driver", [&] { plugin_.redraw_driver(id, second); });
    phase_ = Phase::Outside;

    const bool ran = frameTimeReads_ > 0;
    if (ran != ready) {
        violate(ready ? "a frame with a scene and a full table did not run"
                      : "a frame without a scene or without a full table called back");
    }
    checkGlAfterFrame(wanted, static_cast<int>(kModes[a & 3]), ran);
    if (ran) {
        ++framesDrawn_;
        if (std::isfinite(t)) {
            simulationTime_ = t;
        }
    }
    if (linked_) {
        checkLinkedFrame(t, ran, previousTime, before, blockBefore);
    }
}

void ChaosHost::checkGlAfterFrame(int depthBefore, int modeBefore, bool ran) {
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        char what[64];
        std::snprintf(what, sizeof what, "the frame left OpenGL error 0x%x", e);
        violate(what);
    }
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    if (depth != depthBefore) {
        violate("the frame changed the model-view stack depth from " + std::to_string(depthBefore) +
                " to " + std::to_string(depth));
    }
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    if (!ran) {
        if (mode != modeBefore) {
            violate("a frame that did not run changed the matrix mode");
        }
        return;
    }
    if (mode != GL_MODELVIEW) {
        violate("the frame did not leave the model-view matrix current");
    }
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    for (int i = 0; i < 16; ++i) {
        if (m[i] != (i % 5 == 0 ? 1.0f : 0.0f)) {
            violate("the frame did not leave the identity as model-view matrix");
            break;
        }
    }
    if (!glIsEnabled(GL_LIGHTING) || !glIsEnabled(GL_LIGHT1) || glIsEnabled(GL_LIGHT0)) {
        violate("the frame did not leave lighting with light 1 only");
    }
}

void ChaosHost::checkLinkedFrame(double t, bool ran, double previousTime,
                                 const std::vector<unsigned char>& stateBefore,
                                 double blockBefore) {
    if (!ran) {
        if (simulationState() != stateBefore || !sameBits(plugin.scene.blockX, blockBefore)) {
            violate("a frame that did not run changed the scene");
        }
        return;
    }
    const bool advances = std::isfinite(t) && t - previousTime > 0.0001 && t > 0.0;
    if (!sameBits(plugin.scene.sceneSystem->time, simulationTime_)) {
        violate("the simulation clock is not the last finite clock of a frame");
    }
    if (advances) {
        if (!sameBits(plugin.scene.sceneSystem->timeStep, t - previousTime)) {
            violate("an advancing frame's step is not the elapsed clock");
        }
    } else {
        if (plugin.scene.sceneSystem->timeStep != 0.0) {
            violate("a frame that does not advance left a step length");
        }
        if (simulationState() != stateBefore) {
            violate(std::isfinite(t) ? "a frame that does not advance changed the ball"
                                     : "a frame with a clock that is not finite changed the ball");
        }
    }
    if (!sameBits(plugin.host.currentTime, t)) {
        violate("the frame's clock was not kept");
    }
    const double expectedBlock = t > 0.0 ? blockBefore + blockStep : blockBefore;
    if (!sameBits(plugin.scene.blockX, expectedBlock)) {
        violate("the block did not move by the clock's sign");
    }
}

void ChaosHost::patch(Bytes& in) {
    const int f = in.byte();
    const bool addNull = (f & 3) == 3;
    const bool valueNull = (f & 12) == 12;
    const bool timeNull = (f & 48) == 48;
    const int table = (f >> 6) & 1;
    const bool newHost = (f & 128) != 0;
    note("patchControl(table %d%s%s%s%s)", table + 1, addNull ? ", no add-control" : "",
         valueNull ? ", no control value" : "", timeNull ? ", no clock" : "",
         newHost ? ", new host" : "");

    if (newHost) {
        std::fill(std::begin(holds_), std::end(holds_), false);
    }
    // Slots the plug-in must never touch: addresses that would fault.
    auto* junk = reinterpret_cast<void*>(std::uintptr_t{0xdead0000} + static_cast<unsigned>(f));
    AddControlFn add = table == 0 ? &addControlOf<0> : &addControlOf<1>;
    GetControlValueFn value = table == 0 ? &controlValueOf<0> : &controlValueOf<1>;
    GetTimeFn time = table == 0 ? &timeOf<0> : &timeOf<1>;
    table_ = table;
    hasAddControl_ = !addNull;
    hasControlValue_ = !valueNull;
    hasTime_ = !timeNull;
    call("patchControl", [&] {
        plugin_.patchControl(junk, addNull ? nullptr : add, junk, junk, valueNull ? nullptr : value,
                             &unusedSlot, &unusedSlot, timeNull ? nullptr : time, junk,
                             &unusedSlot);
    });
}

void ChaosHost::initialise() {
    note("init()");
    registrations_.clear();
    const std::vector<unsigned char> before =
        linked_ ? simulationState() : std::vector<unsigned char>{};
    bool result = false;
    phase_ = Phase::Init;
    call("init", [&] { result = plugin_.init(); });
    phase_ = Phase::Outside;
    if (result != hasAddControl_) {
        violate(hasAddControl_ ? "init with an add-control callback answered false"
                               : "init without an add-control callback answered true");
    }
    if (hasAddControl_) {
        checkRegistrations();
    }
    sceneBuilt_ = sceneBuilt_ || result;
    if (!linked_) {
        return;
    }
    if (!result && simulationState() != before) {
        violate("an init that answered false changed the scene");
    }
    if (sceneBuilt_ && plugin.scene.sceneSystem == nullptr) {
        violate("init answered true without a scene");
    }
    if (linkedScene_ != nullptr && plugin.scene.sceneSystem != linkedScene_) {
        violate("a second init built a second scene");
    }
    linkedScene_ = plugin.scene.sceneSystem;
}

void ChaosHost::checkRegistrations() {
    if (registrations_.size() != static_cast<std::size_t>(kControlCount)) {
        violate("init registered " + std::to_string(registrations_.size()) + " controls");
        return;
    }
    for (int i = 0; i < kControlCount; ++i) {
        const Registration& r = registrations_[i];
        const ControlDeclaration& d = controlDeclarations[i];
        const bool same =
            r.id == static_cast<int>(d.id) && r.label != nullptr &&
            std::strcmp(r.label, d.label) == 0 &&
            std::bit_cast<std::uint32_t>(r.minimum) == std::bit_cast<std::uint32_t>(d.minimum) &&
            std::bit_cast<std::uint32_t>(r.maximum) == std::bit_cast<std::uint32_t>(d.maximum) &&
            std::bit_cast<std::uint32_t>(r.step) == std::bit_cast<std::uint32_t>(d.step) &&
            std::bit_cast<std::uint32_t>(r.defaultValue) ==
                std::bit_cast<std::uint32_t>(d.defaultValue);
        if (!same) {
            violate("registration " + std::to_string(i + 1) + " is not the declared control");
            return;
        }
    }
}

void ChaosHost::assign(Bytes& in) {
    const int id = in.i32();
    note("assignID(%d)", id);
    assignedId_ = id;
    call("assignID", [&] { plugin_.assignID(id); });
}

void ChaosHost::modelName(Bytes& in) {
    const int n = in.byte();
    const auto fill = static_cast<char>(in.byte());
    if (n == 255) {
        note("getExportModelName(null)");
        call("getExportModelName", [&] { plugin_.getExportModelName(nullptr); });
        return;
    }
    // Exactly as long as the host says, so that a byte written past it is caught.
    std::vector<char> buffer(7 + n % 33, fill);
    note("getExportModelName(%zu bytes of 0x%02x)", buffer.size(), fill & 0xff);
    call("getExportModelName", [&] { plugin_.getExportModelName(buffer.data()); });
    if (std::memcmp(buffer.data(), "ploven", 7) != 0) {
        violate("the model name is not \"ploven\" with its zero byte");
    }
    for (std::size_t i = 7; i < buffer.size(); ++i) {
        if (buffer[i] != fill) {
            violate("the model name wrote past its 7 bytes");
            break;
        }
    }
}

void ChaosHost::setControl(Bytes& in) {
    const int c = in.byte() % 20;
    if (c == 19) {
        unheldAnswer_ = decodeValue(in, 0);
        note("host answers %.17g for controls it holds no value for", unheldAnswer_);
        return;
    }
    const int id = c + 1;
    values_[id] = decodeValue(in, id);
    holds_[id] = true;
    note("control %d set to %.17g", id, values_[id]);
}

void ChaosHost::restoreDefaults() {
    note("controls back to their defaults");
    for (int id = 1; id <= kControlCount; ++id) {
        values_[id] = controlDeclarations[id - 1].defaultValue;
    }
}
