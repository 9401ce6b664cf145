// The controller, run directly on the linked plug-in: no Euler step follows
// a run, so every position and velocity seen is what the controller wrote.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "linked_plugin.h"
#include "plugin/plugin_state.h"
#include "scene/ball_controller.h"
#include "scene/body_tables.h"
#include "scene/build_scene.h"
#include "scene/rigidity_switch.h"
#include "scene/scene_renderer.h"

namespace {

constexpr double kStep = 1.0 / 32.0;
constexpr int kModel = 7;
constexpr double kAnchor = 1.701301616704;
constexpr double kFloor = -0.850650808352;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kBase[4] = {10, 11, 6, 7};

// The ball is drawn 50 units along x; the wall boxes below are placed around
// that, so a contact pass that skipped the ball's frame would find nothing.
const Vec3 kBallOrigin(50.0, 0.0, 0.0);
// Default box: 20 x 40 x 50, enlarged by 0.4 on every face.
const Vec3 kWallFar(150.0, 100.0, 100.0);
const Vec3 kWallAroundBall(40.0, -10.0, -10.0);
const Vec3 kWallOnPlusX(50.5, -10.0, -10.0);    // holds the particles with x > 0.1
const Vec3 kWallAboveBall(40.0, 100.0, -10.0);  // misses in y only, so every test reads the width

bool onPlusX(int i) {
    return restPositions[i].x > 0.1;
}

void setTranslation(float (&m)[16], const Vec3& t) {
    for (int k = 0; k < 16; ++k) {
        m[k] = k % 5 == 0 ? 1.0f : 0.0f;
    }
    m[12] = static_cast<float>(t.x);
    m[13] = static_cast<float>(t.y);
    m[14] = static_cast<float>(t.z);
}

// Names a table row in failure messages.
template <typename Case>
requires requires(const Case& c) {
    c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

void expectVecEq(const Vec3& actual, const Vec3& expected, const char* what, int i) {
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(actual[k], expected[k]) << what << " of particle " << i << ", component " << k;
    }
}

class Controller : public testing::Test {
  protected:
    void SetUp() override {
        resetPluginState();
        patchFakeHost(entry);
        entry.assignID(kModel);
        ASSERT_TRUE(entry.init());
        plugin.scene.sceneSystem->timeStep = kStep;
        setTranslation(plugin.scene.lastDrawn.ballMatrix, kBallOrigin);
        placeWall(kWallFar);
        // Decoys: the controller must take its time from the host clock.
        plugin.host.currentTime = 99.0;
        plugin.scene.sceneSystem->time = 98.0;
        host.clearReads();
    }
    void TearDown() override { resetPluginState(); }

    void run(double now) {
        host.time = now;
        updateBall(plugin.scene, plugin.host);
    }
    static void placeWall(const Vec3& origin) {
        setTranslation(plugin.scene.lastDrawn.wallMatrix, origin);
    }
    static Particle& particle(int i) { return *plugin.scene.sceneSystem->particles[i]; }
    static BallControllerState& state() { return plugin.scene.ballController; }

    static std::vector<Vec3> positions() {
        std::vector<Vec3> out;
        for (int i = 0; i < kParticleCount; ++i) {
            out.push_back(particle(i).position);
        }
        return out;
    }
    static void setVelocities(const Vec3& v) {
        for (int i = 0; i < kParticleCount; ++i) {
            particle(i).velocity = v;
        }
    }
    // Moves the ball off its rest shape, the centre included.
    static void deformBall() {
        for (int i = 0; i < kParticleCount; ++i) {
            particle(i).position += Vec3(0.01 * i, -0.02 * i, 0.03);
        }
        particle(kCentreParticle).position = Vec3(0.3, -0.2, 0.1);
    }
    static void expectPositions(const std::vector<Vec3>& expected) {
        for (int i = 0; i < kParticleCount; ++i) {
            expectVecEq(particle(i).position, expected[i], "position", i);
        }
    }
    static void expectOnTargetsAndStopped() {
        for (int i = 0; i < kParticleCount; ++i) {
            expectVecEq(particle(i).position, state().targetPositions[i], "position", i);
            expectVecEq(particle(i).velocity, Vec3{}, "velocity", i);
        }
    }
    // A hit in force, as a wall contact leaves it, ready for the anticipation.
    static void armAfterWallHit(double hitTime) {
        state().hit = true;
        state().hitTime = hitTime;
    }
    // Runs on, one step apart, until the anticipation has ended.
    int runsUntilTheAnticipationEnds(double from, int limit) {
        for (int n = 1; n <= limit; ++n) {
            run(from + n * kStep);
            if (!state().anticipating) {
                return n;
            }
        }
        return limit + 1;
    }

    FakeHost host;
    PluginEntryPoints entry = linkedPlugin();
};

TEST_F(Controller, FirstRunRecordsTheCapAndWatchesNoBlockButTheWall) {
    const Vec3 cap[4] = {
        {0.9, -0.6, 0.1}, {-0.8, -0.5, 0.05}, {0.02, -0.9, 0.5}, {0.0, -0.8, -0.6}};
    for (int k = 0; k < 4; ++k) {
        particle(kBase[k]).position = cap[k];
    }
    plugin.scene.blockX = 20.0;  // long past the ball
    placeWall(kWallAroundBall);
    run(0.25);

    EXPECT_TRUE(state().captured);
    for (int k = 0; k < 4; ++k) {
        expectVecEq(state().basePositions[k], cap[k], "base", kBase[k]);
    }
    EXPECT_FALSE(state().blockArrived);
    EXPECT_EQ(state().prevDepth, 0.0);
    // The wall contact pass did run.
    EXPECT_TRUE(state().hit);
    EXPECT_EQ(state().hitTime, 0.25);

    // The next run watches the block: the press pins the cap where it was
    // recorded, and the earlier hit keeps its time.
    for (int k = 0; k < 4; ++k) {
        particle(kBase[k]).position = Vec3(5.0, 5.0, 5.0);
    }
    run(0.5);
    EXPECT_TRUE(state().blockArrived);
    EXPECT_EQ(state().hitTime, 0.25);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(particle(kBase[k]).position.x, cap[k].x);
        EXPECT_EQ(particle(kBase[k]).position.z, cap[k].z);
    }
}

TEST_F(Controller, ContactPassBeforeAnyDrawingFindsNothing) {
    std::fill(std::begin(plugin.scene.lastDrawn.ballMatrix),
              std::end(plugin.scene.lastDrawn.ballMatrix), 0.0f);
    std::fill(std::begin(plugin.scene.lastDrawn.wallMatrix),
              std::end(plugin.scene.lastDrawn.wallMatrix), 0.0f);
    setVelocities(Vec3(0.0, 0.0, 2.0));
    EXPECT_NO_THROW(run(0.25));
    EXPECT_FALSE(state().hit);
    EXPECT_EQ(state().hitTime, 0.0);
    EXPECT_EQ(particle(1).velocity.z, 2.0);
}

// With the cap's first particle recorded at x = 1.701301616704 the press
// depth is blockX + 3, exactly, for the block positions used here.
struct DepthCase {
    const char* name;
    double blockX;
    bool presses;
};

class PressDepth : public Controller, public testing::WithParamInterface<DepthCase> {};

TEST_P(PressDepth, OnlyAPositiveDepthHitsAndPresses) {
    const DepthCase& c = GetParam();
    particle(10).position.x = kAnchor;
    run(0.1);
    const std::vector<Vec3> before = positions();
    plugin.scene.blockX = c.blockX;
    host.clearReads();
    run(0.2);

    EXPECT_EQ(state().hit, c.presses);
    EXPECT_EQ(state().blockArrived, c.presses);
    if (c.presses) {
        EXPECT_EQ(state().hitTime, 0.2);
        EXPECT_EQ(state().prevDepth, ((c.blockX + 3.0) - kAnchor) + kAnchor);
        EXPECT_GT(state().prevDepth, 0.0);
        // One read for the hit, one for the anticipation check that follows.
        EXPECT_EQ(host.timeReads, 2);
    } else {
        EXPECT_EQ(state().hitTime, 0.0);
        EXPECT_EQ(state().prevDepth, 0.0);
        EXPECT_EQ(host.timeReads, 0);
        expectPositions(before);
    }
}

const DepthCase kDepthCases[] = {
    {"Negative", -4.0, false},
    {"ExactlyZero", -3.0, false},
    {"JustPositive", -3.0 + 0x1p-20, true},
    {"One", -2.0, true},
};
INSTANTIATE_TEST_SUITE_P(Controller, PressDepth, testing::ValuesIn(kDepthCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Controller, PressShearsTheSweptBandAndLowersToTheFloor) {
    particle(10).position.x = kAnchor;  // the reference shape moves with it
    run(0.1);
    plugin.scene.blockX = -2.0;  // depth 1
    run(0.2);
    ASSERT_EQ(state().prevDepth, 1.0);
    const Vec3 shift(kAnchor - 0.850650808352, 0.0, 0.0);
    for (int i = 0; i < kParticleCount; ++i) {
        expectVecEq(state().targetPositions[i], restPositions[i] + shift, "reference", i);
    }

    // Depth 2 sweeps the band (1, 2].
    struct Placed {
        int index;
        double y;
        bool sheared;
    };
    const Placed placed[] = {
        {0, 1.0, false},  // at the previous depth: outside the band
        {1, 2.0, true},   // at the depth: inside
        {4, 1.5, true},   // inside
        {5, 2.5, false},  // above
        {8, 0.5, false},  // below
        {7, 1.5, false},  // a cap particle: pinned first, so its own height counts
    };
    for (const Placed& p : placed) {
        particle(p.index).position = Vec3(7.0, p.y, 3.0);
        particle(p.index).velocity = Vec3(1.0, 2.0, 3.0);
    }
    const std::vector<Vec3> before = positions();
    plugin.scene.blockX = -1.0;
    run(0.3);
    EXPECT_EQ(state().prevDepth, 2.0);

    for (int i = 0; i < kParticleCount; ++i) {
        const Particle& p = particle(i);
        const Vec3& ref = state().targetPositions[i];
        const double lowered = ref.y - 2.0;
        EXPECT_EQ(p.position.y, lowered > kFloor ? lowered : kFloor) << "particle " << i;
        expectVecEq(p.velocity, Vec3{}, "velocity", i);
        bool cap = false;
        for (int k = 0; k < 4; ++k) {
            if (kBase[k] == i) {
                cap = true;
                EXPECT_EQ(p.position.x, state().basePositions[k].x) << "particle " << i;
                EXPECT_EQ(p.position.z, state().basePositions[k].z) << "particle " << i;
            }
        }
        if (cap) {
            continue;
        }
        EXPECT_EQ(p.position.z, before[i].z) << "particle " << i;
        double x = before[i].x;
        for (const Placed& q : placed) {
            if (q.index == i && q.sheared) {
                x = ref.x + 2.0 * q.y;
            }
        }
        EXPECT_EQ(p.position.x, x) << "particle " << i;
    }
    // The top anchor stays above the floor; the rest reach it.
    EXPECT_GT(particle(14).position.y, kFloor);
    EXPECT_EQ(particle(12).position.y, kFloor);
}

struct GateCase {
    const char* name;
    double stylised;
    bool blockArrived;
    double now;
    bool starts;
};

class AnticipationGate : public Controller, public testing::WithParamInterface<GateCase> {};

// Hit at 1.0 and "back time" 3: the move starts on the first run later than 4.0,
// after a wall contact only in the stylised mode.
TEST_P(AnticipationGate, StartsOnlyAfterBackTimeAndInTheRightMode) {
    const GateCase& c = GetParam();
    host.set(ControlId::StylisedMode, c.stylised);
    run(0.1);
    armAfterWallHit(1.0);
    state().blockArrived = c.blockArrived;
    run(c.now);
    EXPECT_EQ(state().anticipating, c.starts);
    EXPECT_EQ(state().hitTime, 1.0);
}

const GateCase kGateCases[] = {
    {"StylisedAtBackTime", 1.0, false, 4.0, false},
    {"StylisedJustAfter", 1.0, false, std::nextafter(4.0, 5.0), true},
    {"NormalAfterWallOnly", 0.0, false, 5.0, false},
    {"NormalAfterPress", 0.0, true, 5.0, true},
    {"NormalAfterPressAtBackTime", 0.0, true, 4.0, false},
};
INSTANTIATE_TEST_SUITE_P(Controller, AnticipationGate, testing::ValuesIn(kGateCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct PathCase {
    const char* name;
    bool afterPress;
    Vec3 offset;
};

class AnticipationPath : public Controller, public testing::WithParamInterface<PathCase> {};

// "back interval" 0.3 over steps of 1/32 gives 9.6 runs: the offsets divide
// by 9.6, the move ends on the 9th run.
TEST_P(AnticipationPath, MovesInEqualStepsOntoTheMirroredRestShape) {
    const PathCase& c = GetParam();
    host.set(ControlId::StylisedMode, c.afterPress ? 0.0 : 1.0);
    host.set(ControlId::BackInterval, 0.3);
    host.set(ControlId::BackPosition, -4.0);
    run(0.1);
    armAfterWallHit(1.0);
    state().blockArrived = c.afterPress;
    deformBall();
    setVelocities(Vec3(1.0, -1.0, 0.5));
    const std::vector<Vec3> before = positions();
    const Vec3 centre = particle(kCentreParticle).position;
    host.clearReads();

    run(4.5);
    ASSERT_TRUE(state().anticipating);
    const double frames = 0.3 / kStep;
    EXPECT_EQ(state().targetFrames, frames);
    EXPECT_EQ(host.reads(ControlId::BackInterval), 1);
    EXPECT_EQ(host.reads(ControlId::BackPosition), c.afterPress ? 0 : 1);
    std::vector<Vec3> expected = before;
    for (int i = 0; i < kParticleCount; ++i) {
        const Vec3& r = restPositions[i];
        const Vec3 target = (Vec3(-r.x, r.y, r.z) + c.offset) + centre;
        expectVecEq(state().targetPositions[i], target, "target", i);
        expectVecEq(state().stepOffsets[i], (target - before[i]) / frames, "step", i);
        expectVecEq(particle(i).velocity, Vec3{}, "velocity", i);
        expected[i] += state().stepOffsets[i];
    }
    expectPositions(expected);

    for (int n = 2; n <= 8; ++n) {
        setVelocities(Vec3(0.5, 0.5, 0.5));  // as the solver would leave them
        host.clearReads();
        run(4.5 + n * kStep);
        ASSERT_TRUE(state().anticipating) << "run " << n;
        EXPECT_EQ(host.reads(ControlId::BackInterval), 0);
        for (int i = 0; i < kParticleCount; ++i) {
            expected[i] += state().stepOffsets[i];
        }
        expectPositions(expected);
    }
    setVelocities(Vec3(0.5, 0.5, 0.5));
    run(4.5 + 9 * kStep);
    EXPECT_FALSE(state().anticipating);
    EXPECT_FALSE(state().hit);
    EXPECT_TRUE(state().finished);
    expectOnTargetsAndStopped();

    const std::vector<Vec3> landed = positions();
    run(4.5 + 10 * kStep);
    expectPositions(landed);
}

const PathCase kPathCases[] = {
    // "back position" plays no part after a press.
    {"AfterPress", true, Vec3(-0.850650808352, 0.850650808352, 0.0)},
    {"AfterStylisedWallHit", false, Vec3(0.0, 0.0, -4.0)},
};
INSTANTIATE_TEST_SUITE_P(Controller, AnticipationPath, testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ShortCase {
    const char* name;
    double backInterval;
    double timeStep;
};

class ShortAnticipation : public Controller, public testing::WithParamInterface<ShortCase> {};

// A move of less than one whole run would never meet its end test and leave
// the ball drifting: it lands on its starting run.
TEST_P(ShortAnticipation, LandsOnItsStartingRun) {
    const ShortCase& c = GetParam();
    host.set(ControlId::StylisedMode, 1.0);
    host.set(ControlId::BackInterval, c.backInterval);
    run(0.1);
    armAfterWallHit(1.0);
    deformBall();
    setVelocities(Vec3(1.0, -1.0, 0.5));
    plugin.scene.sceneSystem->timeStep = c.timeStep;

    run(4.5);
    EXPECT_TRUE(state().finished);
    EXPECT_FALSE(state().anticipating);
    EXPECT_FALSE(state().hit);
    expectOnTargetsAndStopped();
    for (int i = 0; i < kParticleCount; ++i) {
        const Vec3& p = particle(i).position;
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
    }
    const std::vector<Vec3> landed = positions();
    run(4.5 + kStep);
    run(4.5 + 2 * kStep);
    expectPositions(landed);
}

const ShortCase kShortCases[] = {
    {"ExactlyOneRun", kStep, kStep}, {"BelowTheStep", 0.02, kStep}, {"Zero", 0.0, kStep},
    {"Negative", -0.5, kStep},       {"NaN", kNaN, kStep},          {"PlusInfinity", kInf, kStep},
    {"MinusInfinity", -kInf, kStep}, {"AfterAClockJump", 0.4, 0.5},
};
INSTANTIATE_TEST_SUITE_P(Controller, ShortAnticipation, testing::ValuesIn(kShortCases),
                         [](const auto& info) { return std::string(info.param.name); });

class LaterAnticipation : public Controller, public testing::WithParamInterface<int> {};

// After a stylised wall move of 16 runs a new wall contact starts a second
// move at once (the hit time stays); it counts its own runs from the start.
TEST_P(LaterAnticipation, CountsItsRunsFromItsStart) {
    const int secondRuns = GetParam();
    host.set(ControlId::StylisedMode, 1.0);
    host.set(ControlId::BackTime, 1.0);
    host.set(ControlId::BackInterval, 0.5);
    run(0.1);
    placeWall(kWallAroundBall);
    run(0.2);
    ASSERT_TRUE(state().hit);
    placeWall(kWallFar);

    run(2.0);
    ASSERT_TRUE(state().anticipating);
    EXPECT_EQ(runsUntilTheAnticipationEnds(2.0, 40), 15);  // 16 runs with the start

    placeWall(kWallAroundBall);
    run(3.0);
    ASSERT_TRUE(state().hit);
    EXPECT_FALSE(state().anticipating);
    EXPECT_EQ(state().hitTime, 0.2);
    placeWall(kWallFar);

    host.set(ControlId::BackInterval, secondRuns * kStep);
    run(4.0);
    ASSERT_TRUE(state().anticipating);
    EXPECT_EQ(runsUntilTheAnticipationEnds(4.0, 40), secondRuns - 1);
    expectOnTargetsAndStopped();
}

INSTANTIATE_TEST_SUITE_P(Controller, LaterAnticipation, testing::Values(4, 20),
                         testing::PrintToStringParamName());

struct ContactCase {
    const char* name;
    double stylised;
    bool anticipating;
    double vz;
    double bounce;
    double insideVz;
};

class WallContact : public Controller, public testing::WithParamInterface<ContactCase> {};

TEST_P(WallContact, InsideParticlesBounceOrStopInZ) {
    const ContactCase& c = GetParam();
    host.set(ControlId::StylisedMode, c.stylised);
    host.set(ControlId::Bounce, c.bounce);
    if (c.anticipating) {
        // A long stylised move in progress, standing still.
        state().captured = true;
        armAfterWallHit(0.5);
        state().anticipating = true;
        state().targetFrames = 1000.0;
    }
    placeWall(kWallOnPlusX);
    setVelocities(Vec3(0.25, -0.5, c.vz));
    const std::vector<Vec3> before = positions();
    host.clearReads();
    run(0.75);

    // The stylised hold of x and y acts only on a hit from an earlier run.
    const bool held = c.stylised != 0.0 && c.anticipating;
    int inside = 0;
    for (int i = 0; i < kParticleCount; ++i) {
        const Vec3& v = particle(i).velocity;
        inside += onPlusX(i) ? 1 : 0;
        EXPECT_EQ(v.z, onPlusX(i) ? c.insideVz : c.vz) << "particle " << i;
        EXPECT_EQ(v.x, held ? 0.0 : 0.25) << "particle " << i;
        EXPECT_EQ(v.y, held ? 0.0 : -0.5) << "particle " << i;
    }
    ASSERT_EQ(inside, 5);
    expectPositions(before);
    EXPECT_TRUE(state().hit);
    EXPECT_EQ(state().hitTime, c.anticipating ? 0.5 : 0.75);
    EXPECT_EQ(host.timeReads, c.anticipating ? 0 : 1);
    EXPECT_EQ(host.reads(ControlId::Bounce), c.stylised == 0.0 && c.vz > 0.0 ? inside : 0);
}

const ContactCase kContactCases[] = {
    {"NormalReflectsPositiveZ", 0.0, false, 2.0, 0.5, -1.0},
    {"NormalKeepsNegativeZ", 0.0, false, -2.0, 0.5, -2.0},
    {"NormalKeepsZeroZ", 0.0, false, 0.0, 0.5, 0.0},
    {"BounceOfOneKeepsTheSpeed", 0.0, false, 2.0, 1.0, -2.0},
    {"StylisedStopsPositiveZ", 1.0, false, 2.0, 0.5, 0.0},
    {"StylisedStopsNegativeZ", 1.0, false, -2.0, 0.5, 0.0},
    {"StylisedLeavesAMoveAlone", 1.0, true, 2.0, 0.5, 2.0},
};
INSTANTIATE_TEST_SUITE_P(Controller, WallContact, testing::ValuesIn(kContactCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct HoldCase {
    const char* name;
    double stylised;
    bool hit;
    bool held;
};

class StylisedHold : public Controller, public testing::WithParamInterface<HoldCase> {};

TEST_P(StylisedHold, AHitInTheStylisedModeStopsXAndY) {
    const HoldCase& c = GetParam();
    host.set(ControlId::StylisedMode, c.stylised);
    run(0.1);
    if (c.hit) {
        armAfterWallHit(0.2);  // too recent for the anticipation
    }
    setVelocities(Vec3(1.0, 2.0, 3.0));
    run(0.2);
    for (int i = 0; i < kParticleCount; ++i) {
        const Vec3 expected = c.held ? Vec3(0.0, 0.0, 3.0) : Vec3(1.0, 2.0, 3.0);
        expectVecEq(particle(i).velocity, expected, "velocity", i);
    }
}

const HoldCase kHoldCases[] = {
    {"StylisedWithHit", 1.0, true, true},
    {"StylisedWithoutHit", 1.0, false, false},
    {"NormalWithHit", 0.0, true, false},
};
INSTANTIATE_TEST_SUITE_P(Controller, StylisedHold, testing::ValuesIn(kHoldCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ModeCase {
    const char* name;
    double stylised;
    bool rigid;
};

class RigidityFollowsMode : public Controller, public testing::WithParamInterface<ModeCase> {};

TEST_P(RigidityFollowsMode, EveryRunSwitchesTheSetByTheStylisedMode) {
    const ModeCase& c = GetParam();
    host.set(ControlId::StylisedMode, c.rigid ? 1.0 : 0.0);  // start in the other state
    run(0.1);
    ASSERT_EQ(plugin.scene.angleForcesInstalled, !c.rigid);
    host.set(ControlId::StylisedMode, c.stylised);
    run(0.2);
    EXPECT_EQ(plugin.scene.angleForcesInstalled, c.rigid);
    EXPECT_EQ(plugin.scene.sceneSystem->forces.size(), c.rigid ? 117u : 67u);
}

const ModeCase kModeCases[] = {
    {"Zero", 0.0, true},  {"NegativeZero", -0.0, true}, {"One", 1.0, false},
    {"Half", 0.5, false}, {"Negative", -1.0, false},    {"NaN", kNaN, false},
};
INSTANTIATE_TEST_SUITE_P(Controller, RigidityFollowsMode, testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The story happens once per load: nothing, not even another init, resets it.
TEST_F(Controller, AnotherInitLeavesTheControllerAsItWas) {
    placeWall(kWallAroundBall);
    run(0.1);
    plugin.scene.blockX = -2.0;
    run(0.2);
    ASSERT_TRUE(state().blockArrived);
    const BallControllerState before = state();
    ASSERT_TRUE(entry.init());
    const BallControllerState& after = state();
    EXPECT_TRUE(after.captured && after.hit && after.blockArrived);
    EXPECT_EQ(after.hitTime, before.hitTime);
    EXPECT_EQ(after.prevDepth, before.prevDepth);
    for (int i = 0; i < kParticleCount; ++i) {
        expectVecEq(after.targetPositions[i], before.targetPositions[i], "reference", i);
    }
}

// Reads of the controls and of the clock run by run along a normal-mode story:
// a wall contact, the press, a two-run anticipation and the end. Each control
// is read where a step uses it, and only there.
TEST_F(Controller, EachRunReadsWhatItsStepsUse) {
    struct Run {
        double now;
        double blockX;
        Vec3 wall;
        int stylised, backTime, backInterval, backPosition, bounce, clock;
        bool wallTests, presses;
    };
    const Run runs[] = {
        // first run: rigidity switch and anticipation check only
        {0.1, -7.0, kWallAboveBall, 2, 0, 0, 0, 0, 0, true, false},
        // wall contact: one mode read and one bounce per inside particle, the clock once
        {0.2, -7.0, kWallOnPlusX, 7, 0, 0, 0, 5, 1, true, false},
        // still inside, now moving away: the hold check reads the mode too
        {0.3, -7.0, kWallOnPlusX, 8, 0, 0, 0, 0, 0, true, false},
        // the block arrives: no more wall tests; the anticipation check reads the clock
        {0.4, -2.0, kWallOnPlusX, 3, 1, 0, 0, 0, 1, false, true},
        // press, then the start of the anticipation
        {3.3, -1.0, kWallOnPlusX, 3, 1, 1, 0, 0, 1, false, true},
        // its last run: no block watch
        {3.35, 0.0, kWallOnPlusX, 3, 0, 0, 0, 0, 0, false, false},
        // done
        {3.4, 1.0, kWallOnPlusX, 2, 0, 0, 0, 0, 0, false, false},
    };
    host.set(ControlId::BackInterval, 2 * kStep);
    setVelocities(Vec3(0.0, 0.0, 1.0));
    for (std::size_t n = 0; n < std::size(runs); ++n) {
        const Run& r = runs[n];
        SCOPED_TRACE(testing::Message() << "run " << n + 1);
        plugin.scene.blockX = r.blockX;
        placeWall(r.wall);
        const double depthBefore = state().prevDepth;
        host.clearReads();
        run(r.now);
        EXPECT_EQ(host.reads(ControlId::StylisedMode), r.stylised);
        EXPECT_EQ(host.reads(ControlId::BackTime), r.backTime);
        EXPECT_EQ(host.reads(ControlId::BackInterval), r.backInterval);
        EXPECT_EQ(host.reads(ControlId::BackPosition), r.backPosition);
        EXPECT_EQ(host.reads(ControlId::Bounce), r.bounce);
        EXPECT_EQ(host.timeReads, r.clock);
        EXPECT_EQ(host.reads(ControlId::WallWidth) > 0, r.wallTests);
        EXPECT_EQ(state().prevDepth != depthBefore, r.presses);
    }
    EXPECT_TRUE(state().finished);
    EXPECT_EQ(state().hitTime, 0.2);
    EXPECT_EQ(host.unregisteredReads, 0);
    for (int id : host.readModelIds) {
        EXPECT_EQ(id, kModel);
    }
}

}  // namespace
