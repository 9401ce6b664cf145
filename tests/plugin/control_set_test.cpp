// The 19 sliders as the host receives them, and which of them the plug-in
// reads.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "fake_host.h"
#include "host_interface/control_id.h"
#include "linked_plugin.h"
#include "loaded_plugin.h"
#include "plugin/plugin_state.h"
#include "render/offscreen_context.h"
#include "scene/build_scene.h"

namespace {

// A power of two, so i * kFrame is exact: frame 3 comes at 0.09375 with no rounding.
constexpr double kFrame = 1.0 / 32.0;

// Made on the first call and kept until the process ends, so the tests share one context. It has
// to exist before a frame draws.
OffscreenContext& glContext() {
    static OffscreenContext context(64, 64);
    return context;
}

// The numbers are float because the test compares them for exact equality: 0.01f is
// 0.00999999977648258, which does not equal the double 0.01.
struct Declaration {
    int id;
    const char* label;
    float minimum, maximum, step, defaultValue;
};

// The floats nearest the decimals; "back interval" defaults below its minimum.
constexpr Declaration kExpected[19] = {
    {1, "start x", -5.0f, 5.0f, 0.01f, 2.0f},
    {2, "start y", 0.0f, 5.0f, 0.01f, static_cast<float>(0.850650808352)},
    {3, "start z", -30.0f, -10.0f, 0.01f, -20.0f},
    {4, "end x", -5.0f, 5.0f, 0.01f, -4.0f},
    {5, "end y", 0.0f, 5.0f, 0.01f, static_cast<float>(0.850650808352)},
    {6, "end z", -30.0f, -10.0f, 0.01f, -20.0f},
    {7, "wall x", 0.0f, 20.0f, 1.0f, 3.0f},
    {8, "wall y", -100.0f, 20.0f, 1.0f, -20.0f},
    {9, "wall z", -100.0f, 0.0f, 1.0f, -40.0f},
    {10, "wall rotate", 0.0f, 360.0f, 1.0f, 0.0f},
    {11, "wall width", 10.0f, 50.0f, 1.0f, 20.0f},
    {12, "wall length", 10.0f, 80.0f, 1.0f, 40.0f},
    {13, "wall height", 10.0f, 80.0f, 1.0f, 50.0f},
    {14, "velocity z", 0.0f, 20.0f, 0.01f, 5.0f},
    {15, "zorbel", 0.0f, 1.0f, 1.0f, 0.0f},
    {16, "back position", -5.0f, -2.0f, 1.0f, -2.0f},
    {17, "back time", 1.0f, 30.0f, 1.0f, 3.0f},
    {18, "back interval", 1.0f, 10.0f, 1.0f, 0.5f},
    {19, "bounce", 0.1f, 1.0f, 0.1f, 0.5f},
};

// The callback table goes in before init, which registers the sliders through it. The size is
// asserted first because the loop indexes up to 18. Matching entry i with kExpected[i] fixes the
// order as well as the values.
TEST(ControlSet, TheModuleDeclaresExactlyTheNineteenSliders) {
    LoadedPlugin plugin(ZORBEL_MODULE_PATH);
    FakeHost host;
    patchFakeHost(plugin.entry());
    ASSERT_TRUE(plugin.entry().init());
    ASSERT_EQ(host.registrations.size(), 19u);
    for (int i = 0; i < 19; ++i) {
        const FakeHost::Registration& r = host.registrations[i];
        const Declaration& e = kExpected[i];
        EXPECT_EQ(r.id, e.id) << i;
        EXPECT_EQ(r.label, std::string(e.label)) << i;
        EXPECT_EQ(r.minimum, e.minimum) << e.label;
        EXPECT_EQ(r.maximum, e.maximum) << e.label;
        EXPECT_EQ(r.step, e.step) << e.label;
        EXPECT_EQ(r.defaultValue, e.defaultValue) << e.label;
    }
    // Single precision, as the host's callback takes them.
    EXPECT_NEAR(host.registrations[0].step, 0.00999999977648258, 1e-15);
    EXPECT_NEAR(host.registrations[18].minimum, 0.100000001490116, 1e-15);
}

// Over the whole default story (wall hit, press, anticipation and after),
// "end x", "end y", "end z" and "velocity z" are never asked for, and nothing
// asks for an id that was not declared.
TEST(ControlSet, DeclaredButUnreadControls) {
    glContext();
    LoadedPlugin plugin(ZORBEL_MODULE_PATH);
    FakeHost host;
    patchFakeHost(plugin.entry());
    ASSERT_TRUE(plugin.entry().init());
    // The clock runs from 0 to 129/32 = 4.03125. The counts are not cleared after init, so the
    // checks below cover reads made there too.
    for (int i = 0; i < 130; ++i) {
        host.time = i * kFrame;
        plugin.entry().redraw_driver(1, 0);
    }
    for (ControlId id : {ControlId::EndX, ControlId::EndY, ControlId::EndZ, ControlId::VelocityZ}) {
        EXPECT_EQ(host.reads(id), 0) << static_cast<int>(id);
    }
    // Without these, the zeros above would also hold for a plug-in that read nothing at all.
    for (ControlId id : {ControlId::StartX, ControlId::WallRotate, ControlId::WallWidth,
                         ControlId::StylisedMode, ControlId::BackTime, ControlId::BackInterval}) {
        EXPECT_GT(host.reads(id), 0) << static_cast<int>(id);
    }
    EXPECT_EQ(host.unregisteredReads, 0);
}

struct ModeCase {
    double value;
    bool stylised;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ModeCase.
void PrintTo(const ModeCase& m, std::ostream* os) {
    *os << "zorbel " << m.value;
}

class StylisedModeValue : public ::testing::TestWithParam<ModeCase> {
  protected:
    static void SetUpTestSuite() { glContext(); }
};

// The values tell an exact comparison with 0 from near misses: -0.0 equals 0, 0.5 would become 0
// as an int, -1.0 fails a test for > 0, and 1e-300 becomes 0 when narrowed to float.
INSTANTIATE_TEST_SUITE_P(ControlSet, StylisedModeValue,
                         ::testing::Values(ModeCase{0.0, false}, ModeCase{-0.0, false},
                                           ModeCase{1.0, true}, ModeCase{0.5, true},
                                           ModeCase{-1.0, true}, ModeCase{1e-300, true}));

// Only an exact 0 means off: then the rigidity mode adds its 50 forces.
TEST_P(StylisedModeValue, OnlyZeroMeansOff) {
    // The linked plug-in's state outlives a test, so the force count needs a fresh start in each
    // case.
    resetPluginState();
    FakeHost host;
    patchFakeHost(linkedPlugin());
    ASSERT_TRUE(linkedPlugin().init());
    host.set(ControlId::StylisedMode, GetParam().value);
    // Frame 0 at clock 0 does not advance; frame 1 at 1/32 does, and there the controller reads
    // the mode.
    for (int i = 0; i < 2; ++i) {
        host.time = i * kFrame;
        linkedPlugin().redraw_driver(1, 0);
    }
    EXPECT_EQ(plugin.scene.sceneSystem->forces.size(), GetParam().stylised ? 67u : 117u);
}

}  // namespace
