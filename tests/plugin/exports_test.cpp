// The module's outward face: what it exports, the model name, the model id
// passed back on control reads, the host's callback table, and what the
// entry points do when the host calls them out of order.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_host.h"
#include "host_interface/control_id.h"
#include "linked_plugin.h"
#include "loaded_plugin.h"
#include "plugin/plugin_state.h"
#include "render/offscreen_context.h"
#include "scene/body_tables.h"
#include "scene/build_scene.h"
#include "scene/scene_renderer.h"
#include "test_gl_context.h"

namespace {

constexpr double kFrame = 1.0 / 32.0;

#if !defined(_WIN32)
// On Windows the DLL's export and import tables are checked by objdump, from
// outside (tests/windows).

// Defined dynamic symbols of a module, by name (version suffix dropped), with
// their nm type letter.
std::map<std::string, char> definedDynamicSymbols(const std::string& path) {
    // The quotes keep a path with spaces in one piece. Error output joins the normal output so
    // that the exception below can show why nm failed.
    const std::string command = "nm -D --defined-only '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("cannot run nm");
    }
    std::string output;
    char buffer[512];
    // A line longer than 511 characters arrives in pieces; appending them and splitting into lines
    // later puts it together again.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    // The exit status is known only after the pipe is closed, so nothing is parsed until nm is
    // seen to have succeeded.
    if (pclose(pipe) != 0) {
        throw std::runtime_error("nm failed: " + output);
    }
    std::map<std::string, char> symbols;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> parts;
        for (std::string part; fields >> part;) {
            parts.push_back(part);
        }
        // The fields are counted from the end: "0000000000001139 T init" gives the name "init" and
        // the type "T", whatever stands before them. Lines with fewer than two fields, such as
        // blank ones, carry no symbol.
        if (parts.size() < 2) {
            continue;
        }
        const std::string& name = parts.back();
        const std::string& type = parts[parts.size() - 2];
        // "init@@V1" is cut at index 4 to "init". With no '@', find returns npos and substr keeps
        // the whole name. Two versions of one name share an entry, and the later line wins.
        symbols[name.substr(0, name.find('@'))] = type.empty() ? '?' : type[0];
    }
    return symbols;
}

// Comparing whole maps makes an extra export fail the test just as a missing one does. The letter
// T marks a global symbol in the code section, so a variable exported under one of these names
// would fail too.
TEST(ModuleSymbols, DefinesExactlyTheFiveEntryPoints) {
    std::map<std::string, char> symbols = definedDynamicSymbols(ZORBEL_MODULE_PATH);
    // Made by the linker in some toolchains, not by our code.
    for (const char* reserved : {"_init", "_fini", "_edata", "_end", "__bss_start"}) {
        symbols.erase(reserved);
    }
    const std::map<std::string, char> expected = {{"assignID", 'T'},
                                                  {"getExportModelName", 'T'},
                                                  {"init", 'T'},
                                                  {"patchControl", 'T'},
                                                  {"redraw_driver", 'T'}};
    EXPECT_EQ(symbols, expected);
}
#endif

// The name goes into the middle of a larger buffer filled with 0xA5, a value found nowhere in the
// name. Bytes 4 to 10 must hold the name and its terminator; a write to bytes 0 to 3 or 11 to 23
// shows up as a changed filler.
TEST(ModelName, WritesSevenBytesAndNothingAround) {
    LoadedPlugin plugin(ZORBEL_MODULE_PATH);
    std::array<unsigned char, 24> buffer;
    buffer.fill(0xA5);
    constexpr int kOffset = 4;
    // Needs no other call first.
    plugin.entry().getExportModelName(reinterpret_cast<char*>(buffer.data() + kOffset));

    const char name[7] = {'p', 'l', 'o', 'v', 'e', 'n', '\0'};
    for (int i = 0; i < static_cast<int>(buffer.size()); ++i) {
        if (i >= kOffset && i < kOffset + 7) {
            EXPECT_EQ(buffer[i], static_cast<unsigned char>(name[i - kOffset])) << "byte " << i;
        } else {
            EXPECT_EQ(buffer[i], 0xA5) << "byte " << i;
        }
    }
}

// The id given to assignID, 3, differs from each frame's id, so a read that carried it would fail.
// The frames cover a repeated id, a changed one and a negative one.
TEST(ModelId, EveryControlReadCarriesTheIdOfTheCurrentFrame) {
    testGlContext();
    LoadedPlugin plugin(ZORBEL_MODULE_PATH);
    FakeHost host;
    patchFakeHost(plugin.entry());
    plugin.entry().assignID(3);
    ASSERT_TRUE(plugin.entry().init());
    EXPECT_TRUE(host.readModelIds.empty()) << "init reads no control";

    struct Frame {
        int id;
        double time;
    };
    // The second frame advances, so the controller and the wall test read too.
    const Frame frames[] = {{7, 0.0}, {7, kFrame}, {9, 2 * kFrame}, {-4, 3 * kFrame}};
    for (const Frame& f : frames) {
        // Clearing here ties the recorded ids to this frame alone. The check that some were
        // recorded keeps the loop over them from passing on an empty list.
        host.clearReads();
        host.time = f.time;
        plugin.entry().redraw_driver(f.id, 0);
        ASSERT_FALSE(host.readModelIds.empty());
        for (int id : host.readModelIds) {
            EXPECT_EQ(id, f.id) << "frame at " << f.time;
        }
        if (f.time > 0.0) {
            EXPECT_GT(host.reads(ControlId::StylisedMode), 0) << "controller ran";
        }
    }
}

// A second host with its own callbacks, to tell the two tables apart.
struct SecondHost {
    // The host's callbacks are plain function pointers with no object behind them, so the state is
    // static. It lasts for the whole process, and another test using this host would start from
    // the counts left here.
    static inline int registrations = 0;
    static inline int valueReads = 0;
    static inline int timeReads = 0;
    static inline std::map<int, double> values;

    // Keeping the declared default lets getControlValue answer as a host with untouched sliders
    // would, provided init has run through this table first.
    static void addControl(int id, const char*, float, float, float, float defaultValue) {
        ++registrations;
        values[id] = defaultValue;
    }
    static double getControlValue(int, int controlId) {
        ++valueReads;
        // An id that was not declared reads as 0.0, since operator[] inserts a zero for a missing
        // key.
        return values[controlId];
    }
    static double getTime() {
        ++timeReads;
        // The clock stands still. The first host stops at 2/32, so one frame on this clock
        // advances by 1/32, and a second would not advance.
        return 3 * kFrame;
    }
    static void unused(int, int) {}

    static void patchInto(const PluginEntryPoints& entry) {
        // Only the position tells the callbacks apart: adding a control is second, reading a value
        // fifth and the clock eighth.
        entry.patchControl(nullptr, &addControl, nullptr, nullptr, &getControlValue, &unused,
                           &unused, &getTime, nullptr, &unused);
    }
};

TEST(CallbackTable, ASecondTableTakesOverEveryCallback) {
    testGlContext();
    LoadedPlugin plugin(ZORBEL_MODULE_PATH);
    FakeHost host;
    patchFakeHost(plugin.entry());
    ASSERT_TRUE(plugin.entry().init());
    for (int i = 0; i < 3; ++i) {
        host.time = i * kFrame;
        plugin.entry().redraw_driver(1, 0);
    }
    ASSERT_EQ(host.registrations.size(), 19u);

    SecondHost::patchInto(plugin.entry());
    // The first three frames left reads in the old host. With those cleared, a read found there
    // later must come from a callback still held from the old table.
    host.clearReads();
    EXPECT_TRUE(plugin.entry().init());
    EXPECT_EQ(SecondHost::registrations, 19);
    EXPECT_EQ(host.registrations.size(), 19u);

    plugin.entry().redraw_driver(1, 0);  // advancing: the second clock says 3/32
    EXPECT_GT(SecondHost::timeReads, 0);
    EXPECT_GT(SecondHost::valueReads, 7) << "renderer and controller read through the new table";
    EXPECT_EQ(host.timeReads, 0);
    EXPECT_TRUE(host.readModelIds.empty());
}

// The noreturn attribute is not part of the function's type, so the pointer still fits the clock's
// place in the table.
[[noreturn]] double brokenClock() {
    throw std::runtime_error("clock broken");
}
[[noreturn]] void brokenAddControl(int, const char*, float, float, float, float) {
    throw std::runtime_error("cannot add control");
}
// Only the stylised mode fails; other reads go on to FakeHost, so the failure comes from the
// controller and not from the renderer's reads.
double brokenStylisedMode(int modelId, int controlId) {
    if (controlId == static_cast<int>(ControlId::StylisedMode)) {
        throw std::runtime_error("no such control");
    }
    return FakeHost::getControlValue(modelId, controlId);
}

// A host callback that throws must not unwind into the host; afterwards a
// working table brings the plug-in back.
TEST(CallbackTable, ExceptionsFromCallbacksStayInsideTheModule) {
    // Three callbacks fail in turn: adding a control, the clock and a control read. Both branches
    // below define entry, so the steps after them are the same for either build.
    testGlContext();
#if defined(_WIN32) && defined(__i386__)
    // On x86 Windows every module unwinds with its own static libgcc (DWARF-2
    // frames it alone knows), so an exception thrown in the host's module
    // ends in terminate there before it reaches the plug-in's catch. Here the
    // plug-in's code linked into the test, with one unwinder, plays the part.
    resetPluginState();
    const PluginEntryPoints entry = linkedPlugin();
#else
    LoadedPlugin plugin(ZORBEL_MODULE_PATH);
    const PluginEntryPoints& entry = plugin.entry();
#endif
    FakeHost host;

    entry.patchControl(nullptr, &brokenAddControl, nullptr, nullptr, &FakeHost::getControlValue,
                       &FakeHost::unused, &FakeHost::unused, &FakeHost::getTime, nullptr,
                       &FakeHost::unused);
    EXPECT_NO_THROW(entry.init());

    patchFakeHost(entry);
    EXPECT_TRUE(entry.init());
    // Exactly 19, because brokenAddControl throws without recording anything in the host.
    EXPECT_EQ(host.registrations.size(), 19u);
    host.time = 0.0;
    entry.redraw_driver(1, 0);

    entry.patchControl(nullptr, &FakeHost::addControl, nullptr, nullptr, &FakeHost::getControlValue,
                       &FakeHost::unused, &FakeHost::unused, &brokenClock, nullptr,
                       &FakeHost::unused);
    EXPECT_NO_THROW(entry.redraw_driver(1, 0));

    // The controller reads the stylised mode before any OpenGL call.
    entry.patchControl(nullptr, &FakeHost::addControl, nullptr, nullptr, &brokenStylisedMode,
                       &FakeHost::unused, &FakeHost::unused, &FakeHost::getTime, nullptr,
                       &FakeHost::unused);
    // The clock has to move on from 0.0, or the controller would not run and the broken read would
    // not be reached.
    host.time = kFrame;
    EXPECT_NO_THROW(entry.redraw_driver(1, 0));

    patchFakeHost(entry);
    host.clearReads();
    // Later than both 0.0 and 1/32, so this frame advances whichever of the two the plug-in kept
    // from the failed frame.
    host.time = 2 * kFrame;
    entry.redraw_driver(1, 0);
    EXPECT_EQ(host.reads(ControlId::StartX), 1);
    EXPECT_GT(host.reads(ControlId::StylisedMode), 0);
}

// What the host's OpenGL state looks like to the test, to see that an ignored
// frame touches none of it.
struct GlState {
    GLint matrixMode = 0;
    GLint stackDepth = 0;
    std::array<GLfloat, 16> modelView{};
    GLboolean lighting = GL_FALSE, light0 = GL_FALSE, light1 = GL_FALSE;

    // Needs a current OpenGL context. The stack depth is included because a push without its pop
    // can leave the top matrix looking unchanged.
    static GlState current() {
        GlState s;
        glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.stackDepth);
        glGetFloatv(GL_MODELVIEW_MATRIX, s.modelView.data());
        s.lighting = glIsEnabled(GL_LIGHTING);
        s.light0 = glIsEnabled(GL_LIGHT0);
        s.light1 = glIsEnabled(GL_LIGHT1);
        return s;
    }
    // Compares the floats exactly, with no tolerance, as suits a state that should not have been
    // touched.
    bool operator==(const GlState&) const = default;
};

class CallingOrder : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { testGlContext(); }
    void SetUp() override {
        // The linked plug-in is shared by the whole test program. Without the reset, a table or
        // scene from an earlier test would remain and the frames would not be ignored.
        resetPluginState();
        // A host state the plug-in would change if it drew.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(1.0f, 2.0f, 3.0f);
        // The mode, the lighting switch and both lights are set opposite to what a drawn frame
        // leaves, so drawing would change each of them. The snapshot comes last, once the state is
        // complete.
        glMatrixMode(GL_PROJECTION);
        glDisable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glDisable(GL_LIGHT1);
        before = GlState::current();
    }

    // Holds only until the first frame has been drawn: the block must still be at its start, the
    // plug-in's clock at 0.0 and the host's list of control reads empty. The clock reads are
    // compared with the count on entry.
    void expectIgnoredFrame(const FakeHost& host) {
        const int timeReadsBefore = host.timeReads;
        linkedPlugin().redraw_driver(5, 0);
        EXPECT_EQ(GlState::current(), before);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(host.timeReads, timeReadsBefore);
        EXPECT_TRUE(host.readModelIds.empty());
        EXPECT_EQ(plugin.scene.blockX, kBlockStartX);
        EXPECT_EQ(plugin.host.currentTime, 0.0);
    }

    GlState before;
};

TEST_F(CallingOrder, FramesBeforeTheTableOrBeforeInitDoNothing) {
    FakeHost host;
    // Not 0, so that a frame that took over the clock, or moved the block on, would be noticed.
    host.time = 0.5;
    expectIgnoredFrame(host);  // no table yet

    patchFakeHost(linkedPlugin());
    expectIgnoredFrame(host);  // table, but no scene

    ASSERT_TRUE(linkedPlugin().init());
    host.clearReads();
    // The same call that was ignored twice now draws, reading "start x" once and moving the block
    // by one step.
    linkedPlugin().redraw_driver(5, 0);
    EXPECT_EQ(host.reads(ControlId::StartX), 1);
    EXPECT_EQ(plugin.scene.blockX, kBlockStartX + blockStep);
}

TEST_F(CallingOrder, InitBeforeTheTableFailsAndALaterInitWorks) {
    FakeHost host;
    EXPECT_FALSE(linkedPlugin().init());
    // A failed init leaves no scene behind, so the later init starts from nothing.
    EXPECT_EQ(plugin.scene.sceneSystem, nullptr);
    EXPECT_TRUE(host.registrations.empty());

    patchFakeHost(linkedPlugin());
    EXPECT_TRUE(linkedPlugin().init());
    EXPECT_EQ(host.registrations.size(), 19u);
    ASSERT_NE(plugin.scene.sceneSystem, nullptr);
    EXPECT_EQ(plugin.scene.sceneSystem->particleCount, 20);
}

TEST_F(CallingOrder, ASecondInitRegistersAgainAndKeepsTheScene) {
    FakeHost host;
    patchFakeHost(linkedPlugin());
    ASSERT_TRUE(linkedPlugin().init());
    // Seven of the eight frames advance, which takes the scene away from its rest state; a scene
    // rebuilt by the second init would then differ in its positions.
    for (int i = 0; i < 8; ++i) {
        host.time = i * kFrame;
        linkedPlugin().redraw_driver(1, 0);
    }
    ParticleSystem* const scene = plugin.scene.sceneSystem;
    const std::size_t forces = scene->forces.size();
    // Copies of the positions, since the pointers in the scene would show the values after the
    // second init on both sides.
    std::vector<Vec3> positions;
    for (const Particle* p : scene->particles) {
        positions.push_back(p->position);
    }

    EXPECT_TRUE(linkedPlugin().init());
    // 2 * 19 = 38: the second round is appended, so entry 19 + i repeats entry i.
    ASSERT_EQ(host.registrations.size(), 38u);
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(host.registrations[19 + i].id, host.registrations[i].id);
        EXPECT_EQ(host.registrations[19 + i].label, host.registrations[i].label);
        EXPECT_EQ(host.registrations[19 + i].defaultValue, host.registrations[i].defaultValue);
    }
    EXPECT_EQ(plugin.scene.sceneSystem, scene);
    EXPECT_EQ(scene->particleCount, 20);
    EXPECT_EQ(scene->forces.size(), forces);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(scene->particles[i]->position.x, positions[i].x) << i;
        EXPECT_EQ(scene->particles[i]->position.y, positions[i].y) << i;
        EXPECT_EQ(scene->particles[i]->position.z, positions[i].z) << i;
    }
}

// Everything a frame leaves behind that the next frames depend on.
struct PluginSnapshot {
    std::vector<double> particleState;
    std::vector<float> matrices;
    double blockX = 0.0;
    std::size_t forceCount = 0;
    std::map<int, int> readsPerControl;
    bool operator==(const PluginSnapshot&) const = default;
};

// Plays 120 frames from a fresh state, up to clock 119/32 = 3.71875, asking secondArgument for the
// value to pass in each. The snapshot holds values and no pointers, so it stays valid when the
// next call resets the plug-in.
PluginSnapshot playDefaultStory(int (*secondArgument)(int frame)) {
    resetPluginState();
    FakeHost host;
    const PluginEntryPoints entry = linkedPlugin();
    patchFakeHost(entry);
    entry.init();
    for (int i = 0; i < 120; ++i) {
        host.time = i * kFrame;
        entry.redraw_driver(1, secondArgument(i));
    }
    PluginSnapshot s;
    for (const Particle* p : plugin.scene.sceneSystem->particles) {
        // Position and velocity alternate by axis, giving six numbers for each particle. The order
        // matters only in being the same for both runs.
        for (int k = 0; k < 3; ++k) {
            s.particleState.push_back(p->position[k]);
            s.particleState.push_back(p->velocity[k]);
        }
    }
    s.matrices.assign(std::begin(plugin.scene.lastDrawn.ballMatrix),
                      std::end(plugin.scene.lastDrawn.ballMatrix));
    s.matrices.insert(s.matrices.end(), std::begin(plugin.scene.lastDrawn.wallMatrix),
                      std::end(plugin.scene.lastDrawn.wallMatrix));
    s.blockX = plugin.scene.blockX;
    s.forceCount = plugin.scene.sceneSystem->forces.size();
    s.readsPerControl = host.readsPerControl;
    return s;
}

TEST(RedrawDriver, TheSecondArgumentChangesNothing) {
    testGlContext();
    const PluginSnapshot zero = playDefaultStory([](int) { return 0; });
    // Frame 0 passes -40000, frame 5 passes -405 and frame 6 passes 7514, so both signs occur and
    // no frame passes 0. The comparison is exact, which relies on two equal runs giving the same
    // bits.
    const PluginSnapshot varied = playDefaultStory([](int frame) { return frame * 7919 - 40000; });
    EXPECT_TRUE(zero == varied);
}

}  // namespace
