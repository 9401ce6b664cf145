// The frame driver: which host clock values advance the simulation, by how
// much, and the light and matrix state a frame leaves for the host.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "drawn_polygons.h"
#include "fake_host.h"
#include "host_interface/control_id.h"
#include "linked_plugin.h"
#include "loaded_plugin.h"
#include "plugin/plugin_state.h"
#include "render/offscreen_context.h"
#include "scene/ball_controller.h"
#include "scene/body_tables.h"
#include "scene/build_scene.h"
#include "scene/scene_renderer.h"
#include "test_gl_context.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One frame of a clock case: the host time, whether the simulation advances,
// and the step length and simulation clock the frame leaves.
struct ClockFrame {
    double hostTime;
    bool advances;
    double timeStep;
    double timeAfter;
};

struct ClockCase {
    std::string name;
    std::vector<ClockFrame> frames;
};

void PrintTo(const ClockCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<ClockCase>& clockCases() {
    static const std::vector<ClockCase> cases = {
        {"AlwaysZero", {{0.0, false, 0.0, 0.0}, {0.0, false, 0.0, 0.0}, {0.0, false, 0.0, 0.0}}},
        {"NegativeThenZero",
         {{-1.0, false, 0.0, -1.0}, {-0.5, false, 0.0, -0.5}, {0.0, false, 0.0, 0.0}}},
        {"EvenSteps", {{0.0, false, 0.0, 0.0}, {0.04, true, 0.04, 0.04}, {0.08, true, 0.04, 0.08}}},
        {"RepeatedTime",
         {{0.0, false, 0.0, 0.0}, {0.04, true, 0.04, 0.04}, {0.04, false, 0.0, 0.04}}},
        {"Rewound",
         {{0.0, false, 0.0, 0.0},
          {1.0, true, 1.0, 1.0},
          {0.5, false, 0.0, 0.5},
          {0.54, true, 0.04, 0.54}}},
        {"TinyIntervalsAreDropped",
         {{0.00005, false, 0.0, 0.00005},
          {0.0001, false, 0.0, 0.0001},
          {0.00015, false, 0.0, 0.00015}}},
        {"ExactlyTheMinimumDoesNotAdvance",
         {{0.0, false, 0.0, 0.0}, {0.0001, false, 0.0, 0.0001}, {0.00021, true, 0.00011, 0.00021}}},
        {"OneLongStep", {{0.0, false, 0.0, 0.0}, {2.0, true, 2.0, 2.0}}},
        {"FirstFrameAlreadyLate", {{0.5, true, 0.5, 0.5}, {0.54, true, 0.04, 0.54}}},
        {"NaNClockIsSkipped",
         {{0.0, false, 0.0, 0.0},
          {0.04, true, 0.04, 0.04},
          {kNaN, false, 0.0, 0.04},
          {0.08, true, 0.04, 0.08}}},
        {"InfiniteClockIsSkipped",
         {{0.0, false, 0.0, 0.0},
          {0.04, true, 0.04, 0.04},
          {kInf, false, 0.0, 0.04},
          {0.08, true, 0.04, 0.08}}},
        {"NegativeInfiniteClockIsSkipped",
         {{0.0, false, 0.0, 0.0},
          {0.04, true, 0.04, 0.04},
          {-kInf, false, 0.0, 0.04},
          {0.08, true, 0.04, 0.08}}},
    };
    return cases;
}

class ClockCases : public ::testing::TestWithParam<ClockCase> {
  protected:
    static void SetUpTestSuite() { testGlContext(); }
};

INSTANTIATE_TEST_SUITE_P(FrameDriver, ClockCases, ::testing::ValuesIn(clockCases()),
                         [](const auto& info) { return info.param.name; });

// Through the built module: only the controller reads the stylised mode, and
// it runs only in a frame that advances; every frame draws, which reads
// "start x" once.
TEST_P(ClockCases, TheModuleAdvancesExactlyInTheExpectedFrames) {
    LoadedPlugin plugin(ZORBEL_MODULE_PATH);
    FakeHost host;
    patchFakeHost(plugin.entry());
    ASSERT_TRUE(plugin.entry().init());
    int frame = 0;
    for (const ClockFrame& f : GetParam().frames) {
        host.clearReads();
        host.time = f.hostTime;
        plugin.entry().redraw_driver(1, 0);
        EXPECT_EQ(host.reads(ControlId::StylisedMode) > 0, f.advances) << "frame " << frame;
        EXPECT_EQ(host.reads(ControlId::StartX), 1) << "frame " << frame;
        ++frame;
    }
}

TEST_P(ClockCases, StepLengthAndSimulationClock) {
    FakeHost host;
    ASSERT_TRUE(loadLinkedPlugin());
    bool anyAdvanced = false;
    int frame = 0;
    for (const ClockFrame& f : GetParam().frames) {
        host.time = f.hostTime;
        linkedPlugin().redraw_driver(1, 0);
        EXPECT_NEAR(plugin.scene.sceneSystem->timeStep, f.timeStep, 1e-12) << "frame " << frame;
        EXPECT_EQ(plugin.scene.sceneSystem->time, f.timeAfter) << "frame " << frame;
        if (std::isnan(f.hostTime)) {
            EXPECT_TRUE(std::isnan(plugin.host.currentTime));
        } else {
            EXPECT_EQ(plugin.host.currentTime, f.hostTime) << "frame " << frame;
        }
        anyAdvanced = anyAdvanced || f.advances;
        ++frame;
    }
    if (!anyAdvanced) {
        // The controller never ran and nothing moved the ball.
        EXPECT_FALSE(plugin.scene.ballController.captured);
        for (int i = 0; i < kParticleCount; ++i) {
            const Particle& p = *plugin.scene.sceneSystem->particles[i];
            EXPECT_EQ(p.position.x, restPositions[i].x) << i;
            EXPECT_EQ(p.position.y, restPositions[i].y) << i;
            EXPECT_EQ(p.position.z, restPositions[i].z) << i;
            EXPECT_EQ(p.velocity.lengthSquared(), 0.0) << i;
        }
    }
}

class FrameDriver : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { testGlContext(); }
    void SetUp() override { ASSERT_TRUE(loadLinkedPlugin()); }
    FakeHost host;
};

std::vector<Vec3> velocitiesAfterOneInterval(FakeHost& host, double interval) {
    resetPluginState();
    patchFakeHost(linkedPlugin());
    linkedPlugin().init();
    host.time = 0.0;
    linkedPlugin().redraw_driver(1, 0);
    host.time = interval;
    linkedPlugin().redraw_driver(1, 0);
    std::vector<Vec3> velocities;
    for (int i = 0; i < kParticleCount; ++i) {
        const Particle& p = *plugin.scene.sceneSystem->particles[i];
        // One Euler step from rest moves nothing; a second step would.
        EXPECT_EQ(p.position.x, restPositions[i].x) << i;
        EXPECT_EQ(p.position.y, restPositions[i].y) << i;
        EXPECT_EQ(p.position.z, restPositions[i].z) << i;
        velocities.push_back(p.velocity);
    }
    return velocities;
}

// From rest the forces do not depend on the step, so one step of 2.0 gives
// exactly fifty times the velocity of one step of 0.04.
TEST_F(FrameDriver, ALongIntervalIsOneStepOfItsWholeLength) {
    const std::vector<Vec3> shortStep = velocitiesAfterOneInterval(host, 0.04);
    const std::vector<Vec3> longStep = velocitiesAfterOneInterval(host, 2.0);
    for (int i = 0; i < kParticleCount; ++i) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(longStep[i][k], 50.0 * shortStep[i][k], 1e-12) << i << " " << k;
        }
    }
    EXPECT_GT(shortStep[0].length(), 0.0) << "the surface links pull from the first step";
}

// Before anything is drawn the wall frame is all zeros: the wall test answers
// no, so the first advancing frame records no hit.
TEST_F(FrameDriver, AnAdvancingFirstFrameRunsWithoutACapturedWall) {
    host.time = 0.5;
    linkedPlugin().redraw_driver(1, 0);
    EXPECT_EQ(plugin.scene.sceneSystem->timeStep, 0.5);
    EXPECT_TRUE(plugin.scene.ballController.captured);
    EXPECT_FALSE(plugin.scene.ballController.hit);
    EXPECT_EQ(plugin.scene.lastDrawn.ballMatrix[15], 1.0f) << "the frame was drawn";
    EXPECT_EQ(plugin.scene.lastDrawn.wallMatrix[15], 1.0f);
}

// The block moves on after it is drawn, in every frame at a positive clock
// whether or not the simulation advances (0.5 again and again advances only
// in the first frame). Its box spans 0..3 along x of its frame, so its
// leftmost drawn x is where the block stood when the frame was drawn.
struct BlockCase {
    std::string name;
    double clock;
    double drawnAt[3];  // x of the block's frame in the first three frames
    double blockXAfter;
};

void PrintTo(const BlockCase& b, std::ostream* os) {
    *os << b.name;
}

class Block : public ::testing::TestWithParam<BlockCase> {
  protected:
    static void SetUpTestSuite() { testGlContext(); }
    void SetUp() override {
        ASSERT_TRUE(loadLinkedPlugin());
        useTestView();
    }
    FakeHost host;
};

INSTANTIATE_TEST_SUITE_P(FrameDriver, Block,
                         ::testing::Values(BlockCase{"Positive", 0.5, {-7, -6, -5}, -4},
                                           BlockCase{"Zero", 0.0, {-7, -7, -7}, -7},
                                           BlockCase{"Negative", -1.0, {-7, -7, -7}, -7},
                                           BlockCase{"NaN", kNaN, {-7, -7, -7}, -7},
                                           BlockCase{"Infinite", kInf, {-7, -6, -5}, -4}),
                         [](const auto& info) { return info.param.name; });

TEST_P(Block, DrawnThenMovedOnAtAPositiveClock) {
    for (int f = 0; f < 3; ++f) {
        host.time = GetParam().clock;
        const std::vector<DrawnPolygon> polygons =
            drawnPolygons([] { linkedPlugin().redraw_driver(1, 0); });
        ASSERT_GT(polygons.size(), 20u) << "frame " << f;
        const SpanInX block = spanInX(polygons, 20);
        EXPECT_NEAR(block.left, GetParam().drawnAt[f], 1e-3) << "frame " << f;
        EXPECT_NEAR(block.right - block.left, blockSize, 1e-3) << "frame " << f;
    }
    EXPECT_EQ(plugin.scene.blockX, GetParam().blockXAfter);
}

// Through the built module in a real context: the light is placed by the
// host's model-view matrix of the moment, and the frame hands back the
// identity, in model-view mode, with light 1 on and light 0 off.
class LightAndMatrices : public ::testing::TestWithParam<double> {
  protected:
    static void SetUpTestSuite() { testGlContext(); }
};

INSTANTIATE_TEST_SUITE_P(FrameDriver, LightAndMatrices, ::testing::Values(0.0, 1.0 / 32.0),
                         [](const auto& info) {
                             return std::string(info.param > 0.0 ? "Advancing" : "Still");
                         });

TEST_P(LightAndMatrices, StateLeftForTheHost) {
    LoadedPlugin plugin(ZORBEL_MODULE_PATH);
    FakeHost host;
    patchFakeHost(plugin.entry());
    ASSERT_TRUE(plugin.entry().init());
    if (GetParam() > 0.0) {
        host.time = 0.0;
        plugin.entry().redraw_driver(1, 0);
    }

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushMatrix();
    glTranslatef(1.0f, 2.0f, 3.0f);
    glMatrixMode(GL_PROJECTION);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT1);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);

    host.time = GetParam();
    plugin.entry().redraw_driver(1, 0);

    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 2) << "every push of the frame is popped";
    GLfloat modelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(modelView[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    }
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "the frame leaves other state alone";

    struct LightValue {
        GLenum name;
        GLfloat expected[4];
    };
    // The position in eye space: (-3, 0, -2, 1) moved by the host's (1, 2, 3).
    const LightValue values[] = {{GL_POSITION, {-2.0f, 2.0f, 1.0f, 1.0f}},
                                 {GL_AMBIENT, {0.0f, 0.0f, 0.0f, 0.0f}},
                                 {GL_SPECULAR, {1.0f, 1.0f, 1.0f, 1.0f}},
                                 {GL_DIFFUSE, {1.0f, 1.0f, 1.0f, 1.0f}}};
    for (const LightValue& v : values) {
        GLfloat actual[4] = {};
        glGetLightfv(GL_LIGHT1, v.name, actual);
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(actual[k], v.expected[k]) << "parameter " << v.name << "[" << k << "]";
        }
    }

    glPopMatrix();
    glDisable(GL_DEPTH_TEST);
}

}  // namespace
