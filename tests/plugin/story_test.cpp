// The ball's whole story, played through the plug-in's entry points in a real
// OpenGL context with a host that calls at 0, 1/32, 2/32 and so on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "linked_plugin.h"
#include "loaded_plugin.h"
#include "plugin/plugin_state.h"
#include "scene/ball_controller.h"
#include "scene/body_tables.h"
#include "scene/build_scene.h"
#include "scene/rigidity_switch.h"
#include "scene/scene_renderer.h"
#include "scene/wall_contact.h"
#include "test_gl_context.h"

namespace {

// A power of two, so f * kStep and the difference between two such times are exact in binary. The
// tests rely on this when they compare times and velocities with EXPECT_EQ.
constexpr double kStep = 1.0 / 32.0;
constexpr int kModel = 4;

class StoryTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { testGlContext(); }

    // The bounce test also calls this by hand before each of its cases, so it must stay
    // repeatable.
    void SetUp() override {
        ASSERT_TRUE(loadLinkedPlugin());
        entry.assignID(kModel);
    }

    // The host clock is the only time input: a frame's step is the difference from the previous
    // frame's clock, so callers must play frames in rising order.
    void frameAt(double t) {
        host.time = t;
        entry.redraw_driver(kModel, 0);
    }

    Particle& particle(int i) { return *plugin.scene.sceneSystem->particles[i]; }

    // The target shape relative to the centre's target: the rest shape
    // mirrored across the ball's y-z plane.
    void expectMirroredRestShape() {
        // Measuring from the centre's target removes the landing place and leaves only the shape.
        // A rest position (1, 2, 3) must come out as (-1, 2, 3).
        const Vec3& centre = plugin.scene.ballController.targetPositions[kCentreParticle];
        for (int i = 0; i < kParticleCount; ++i) {
            const Vec3 relative = plugin.scene.ballController.targetPositions[i] - centre;
            const Vec3& r = restPositions[i];
            EXPECT_NEAR(relative.x, -r.x, 1e-12) << "particle " << i;
            EXPECT_NEAR(relative.y, r.y, 1e-12) << "particle " << i;
            EXPECT_NEAR(relative.z, r.z, 1e-12) << "particle " << i;
        }
    }

    // Exactly on target with the velocity the controller left (zero) plus
    // only what this frame's Euler step added.
    void expectOnTargetsAndStopped(double h) {
        for (int i = 0; i < kParticleCount; ++i) {
            const Particle& p = particle(i);
            for (int k = 0; k < 3; ++k) {
                // The position matches exactly although the velocity checked below may be
                // non-zero, so the velocity gained in this frame must not have moved the particle
                // yet.
                EXPECT_EQ(p.position[k], plugin.scene.ballController.targetPositions[i][k])
                    << "particle " << i;
                // Keep the grouping (force / mass) * h: another order of operations can round
                // differently and break the exact comparison.
                EXPECT_EQ(p.velocity[k], (p.force[k] / p.mass) * h) << "particle " << i;
            }
        }
    }

    FakeHost host;
    PluginEntryPoints entry = linkedPlugin();
};

// Frame numbers at which each flag was first seen set; -1 means not seen yet. Latching is needed
// because hit and anticipating are cleared again by the end of the story.
struct Phases {
    int hit = -1;
    int pressStart = -1;
    int anticipationStart = -1;
    int anticipationEnd = -1;
};

TEST_F(StoryTest, DefaultStoryHitsPressesAndLandsMirrored) {
    Phases seen;
    std::vector<int> pressRuns;
    Vec3 centreBeforeStart;
    // The landing takes 16 runs with its starting run included: 98 + 16 - 1 = 113, the last frame
    // played here.
    for (int f = 0; f <= 113; ++f) {
        const double depthBefore = plugin.scene.ballController.prevDepth;
        // The landing target is built from where the centre is when run 98 begins, so its position
        // has to be saved before that frame is played.
        if (f == 98) {
            centreBeforeStart = particle(kCentreParticle).position;
        }
        frameAt(f * kStep);
        const BallControllerState& s = plugin.scene.ballController;
        if (seen.hit < 0 && s.hit)
            seen.hit = f;
        if (seen.pressStart < 0 && s.blockArrived)
            seen.pressStart = f;
        if (seen.anticipationStart < 0 && s.anticipating)
            seen.anticipationStart = f;
        if (seen.anticipationEnd < 0 && s.finished)
            seen.anticipationEnd = f;
        // Each press deepens prevDepth, so a changed value marks a run that pressed.
        if (s.prevDepth != depthBefore)
            pressRuns.push_back(f);
        // Frame 0 has only the scene's 67 forces; the 50 angle forces of normal mode are there
        // from the first advancing frame on.
        EXPECT_EQ(plugin.scene.sceneSystem->forces.size(), f == 0 ? 67u : 117u) << "frame " << f;
    }

    EXPECT_EQ(seen.hit, 1);
    EXPECT_EQ(plugin.scene.ballController.hitTime, kStep);
    EXPECT_EQ(seen.pressStart, 5);
    EXPECT_EQ(seen.anticipationStart, 98);
    EXPECT_EQ(seen.anticipationEnd, 113);
    EXPECT_EQ(plugin.scene.ballController.targetFrames, 16.0);

    // One press on every run from 5 to 98, one unit deeper each time.
    ASSERT_EQ(pressRuns.size(), 94u);
    EXPECT_EQ(pressRuns.front(), 5);
    EXPECT_EQ(pressRuns.back(), 98);
    EXPECT_NEAR(plugin.scene.ballController.prevDepth, 0.850650808352 + 93.0, 1e-9);

    // The press left the centre on the floor; the landing pose is offset from it.
    const Vec3 centreAtStart(centreBeforeStart.x, kPressFloor, centreBeforeStart.z);
    // The sum is grouped this way because floating-point addition is not associative and the three
    // checks below are exact.
    const Vec3 expectedCentreTarget = (Vec3{} + kPressAnticipationOffset) + centreAtStart;
    EXPECT_EQ(plugin.scene.ballController.targetPositions[kCentreParticle].x,
              expectedCentreTarget.x);
    EXPECT_EQ(plugin.scene.ballController.targetPositions[kCentreParticle].y,
              expectedCentreTarget.y);
    EXPECT_EQ(plugin.scene.ballController.targetPositions[kCentreParticle].z,
              expectedCentreTarget.z);
    expectMirroredRestShape();
    expectOnTargetsAndStopped(kStep);
    EXPECT_FALSE(plugin.scene.ballController.hit);
    EXPECT_FALSE(plugin.scene.ballController.anticipating);
}

TEST_F(StoryTest, NothingMovesTheBallAfterTheStoryWhileTheBlockSlidesOn) {
    for (int f = 0; f <= 113; ++f) {
        frameAt(f * kStep);
    }
    // A copy, not a reference: the later frames are compared with the state as it was at frame
    // 113.
    const BallControllerState done = plugin.scene.ballController;
    const double blockAtEnd = plugin.scene.blockX;
    for (int f = 114; f <= 160; ++f) {
        frameAt(f * kStep);
        EXPECT_EQ(std::memcmp(&done, &plugin.scene.ballController, sizeof done), 0)
            << "frame " << f;
    }
    // Frames 114 to 160 are 47 frames, and the block moves one unit in each.
    EXPECT_EQ(plugin.scene.blockX, blockAtEnd + 47.0);
    // Only the links act now: the ball relaxes a little around its landing pose.
    for (int i = 0; i < kParticleCount; ++i) {
        const Vec3 drift = particle(i).position - done.targetPositions[i];
        EXPECT_LT(drift.length(), 0.1) << "particle " << i;
    }
}

// Big host steps let the stylised anticipation start from the wall contact,
// before the block arrives (the block advances one unit per frame whatever
// the clock says).
TEST_F(StoryTest, StylisedStoryFollowsBackTimeIntervalAndPosition) {
    constexpr double h = 0.5;
    host.set(ControlId::StylisedMode, 1.0);
    host.set(ControlId::BackTime, 1.0);
    host.set(ControlId::BackInterval, 1.0);
    host.set(ControlId::BackPosition, -3.0);

    frameAt(0.0);
    frameAt(1 * h);
    EXPECT_TRUE(plugin.scene.ballController.hit);
    EXPECT_EQ(plugin.scene.ballController.hitTime, h);
    EXPECT_FALSE(plugin.scene.ballController.blockArrived);

    // The wait must be strictly longer than "back time". The hit was at 0.5, so frame 2 has waited
    // 0.5 and frame 3 exactly 1.0, which is not yet enough.
    for (int f = 2; f <= 3; ++f) {
        frameAt(f * h);
        EXPECT_FALSE(plugin.scene.ballController.anticipating) << "frame " << f;
        // x and y were held at zero before this frame's step.
        for (int i = 0; i < kParticleCount; ++i) {
            const Particle& p = particle(i);
            // With x and y held at zero, only this frame's force term may remain. Velocity along z
            // is not held, so it is not checked.
            EXPECT_EQ(p.velocity.x, (p.force.x / p.mass) * h);
            EXPECT_EQ(p.velocity.y, (p.force.y / p.mass) * h);
        }
    }

    // now - hitTime = 1.5 > "back time" 1: starts with 1 / 0.5 = 2 runs.
    const Vec3 centreBeforeStart = particle(kCentreParticle).position;
    frameAt(4 * h);
    EXPECT_TRUE(plugin.scene.ballController.anticipating);
    EXPECT_EQ(plugin.scene.ballController.targetFrames, 2.0);
    const Vec3 centreTarget = plugin.scene.ballController.targetPositions[kCentreParticle];
    EXPECT_EQ(centreTarget.x, (0.0 + 0.0) + centreBeforeStart.x);
    // "back position" shifts the landing along z: the target lies 3 units below the centre's z at
    // the start, while x gets no offset.
    EXPECT_EQ(centreTarget.z, (0.0 + -3.0) + centreBeforeStart.z);
    expectMirroredRestShape();

    // Second and last of the two landing runs. In the default story the block arrives on run 5;
    // here the ball finishes on that run and blockArrived stays false.
    frameAt(5 * h);
    EXPECT_TRUE(plugin.scene.ballController.finished);
    EXPECT_FALSE(plugin.scene.ballController.blockArrived);
    expectOnTargetsAndStopped(h);

    EXPECT_FALSE(plugin.scene.angleForcesInstalled);
    EXPECT_EQ(plugin.scene.sceneSystem->forces.size(), 67u);
}

TEST_F(StoryTest, NormalModeBounceReflectsOnlyPositiveZVelocity) {
    struct Case {
        double vz;
        double expected;
    };
    // A positive z velocity is reversed and halved, 2 to -1. Negative and zero velocities pass
    // through unchanged, so a particle already moving away is not turned back.
    const Case cases[] = {{2.0, -1.0}, {-2.0, -2.0}, {0.0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vz);
        // Loads the plug-in state again, so that the hit and the velocities of one case do not
        // carry over into the next.
        SetUp();
        frameAt(0.0);  // draws, so the wall and ball frames are captured
        std::vector<bool> inside(kParticleCount);
        for (int i = 0; i < kParticleCount; ++i) {
            particle(i).velocity = Vec3(0.25, -0.5, c.vz);
            SceneState& scene = plugin.scene;
            // Contact is judged in world space with the matrices of the last drawn frame. This has
            // to be worked out before the next frame, which moves the particles and draws again.
            const Vec3 world = transformPoint(particle(i).position, scene.lastDrawn.ballMatrix);
            inside[i] = insideWallBox(plugin.host, scene.lastDrawn.wallMatrix,
                                      scene.keptWallInverse, world);
        }
        // Particles are needed on both sides of the wall face; otherwise the loop below would
        // check only the bounced or only the untouched velocities.
        ASSERT_TRUE(inside[8] && inside[10]) << "the +x side must start inside the wall box";
        ASSERT_FALSE(inside[0]) << "the -x side must start outside the wall box";

        frameAt(kStep);
        for (int i = 0; i < kParticleCount; ++i) {
            const Particle& p = particle(i);
            const double before = inside[i] ? c.expected : c.vz;
            // The bounce comes before the Euler step, so the force term is added to the already
            // reflected velocity.
            EXPECT_EQ(p.velocity.z, before + (p.force.z / p.mass) * kStep) << "particle " << i;
            EXPECT_EQ(p.velocity.x, 0.25 + (p.force.x / p.mass) * kStep) << "particle " << i;
        }
        // Holds for all three cases, also for -2 and 0 where no velocity changes: the hit depends
        // on position, not on direction of travel.
        EXPECT_TRUE(plugin.scene.ballController.hit);
    }
}

TEST_F(StoryTest, SwitchingStylisedModeInstallsAndRemovesOneSet) {
    frameAt(0.0);
    std::vector<Force*> sceneForces = plugin.scene.sceneSystem->forces;
    ASSERT_EQ(sceneForces.size(), 67u);
    std::vector<Force*> firstSet;

    // 0 is normal mode, with the angle forces installed. The expected sizes are 117, 117, 67, 67,
    // 117, 67, 117; the repeated values show that staying in a mode neither adds a second set nor
    // removes anything twice.
    const double modes[] = {0.0, 0.0, 1.0, 1.0, 0.0, 1.0, 0.0};
    for (int f = 0; f < 7; ++f) {
        host.set(ControlId::StylisedMode, modes[f]);
        frameAt((f + 1) * kStep);
        const auto& forces = plugin.scene.sceneSystem->forces;
        const bool on = modes[f] == 0.0;
        ASSERT_EQ(forces.size(), on ? 117u : 67u) << "frame " << f + 1;
        // The scene's own forces must keep the first 67 places in the same order, since the set is
        // found by its offset behind them.
        EXPECT_TRUE(std::equal(sceneForces.begin(), sceneForces.end(), forces.begin()));
        if (on) {
            std::vector<Force*> set(forces.begin() + 67, forces.end());
            if (firstSet.empty())
                firstSet = set;
            // Pointers are compared, so switching back must reuse the same force objects in the
            // same order, not equal new ones.
            EXPECT_EQ(set, firstSet) << "a reinstalled set takes the same places";
            for (int t = 0; t < kTriangleCount; ++t) {
                EXPECT_EQ(set[t], plugin.scene.angleForceTable[t]);
            }
        }
    }
}

// The shipped module: the press runs read "back time" on every run from the
// block's arrival on, and "back interval" once, when the anticipation starts.
TEST(StoryThroughModule, AnticipationStartsOnTheNinetyEighthRun) {
    testGlContext();
    FakeHost host;
    // The loaded module is driven only through its entry points, so its phases are inferred from
    // which controls it reads in each frame.
    LoadedPlugin module(ZORBEL_MODULE_PATH);
    const PluginEntryPoints& entry = module.entry();
    // The callbacks must be handed over before init, which needs the add-control callback to
    // register the controls and answer true.
    patchFakeHost(entry);
    entry.assignID(kModel);
    ASSERT_TRUE(entry.init());

    std::vector<int> backTimeReads;
    int intervalReadAt = -1;
    // Plays on past frame 113, so that a read after the landing would show up in the counts.
    for (int f = 0; f <= 130; ++f) {
        // Cleared before each frame, so that the counts below belong to that frame alone.
        host.clearReads();
        host.time = f * kStep;
        entry.redraw_driver(kModel, 0);
        if (host.reads(ControlId::BackTime) > 0)
            backTimeReads.push_back(f);
        if (host.reads(ControlId::BackInterval) > 0) {
            // Fails if a second frame reads the interval; the next check fails if one frame reads
            // it twice.
            EXPECT_EQ(intervalReadAt, -1);
            EXPECT_EQ(host.reads(ControlId::BackInterval), 1);
            intervalReadAt = f;
        }
    }
    EXPECT_EQ(intervalReadAt, 98);
    ASSERT_EQ(backTimeReads.size(), 94u);
    EXPECT_EQ(backTimeReads.front(), 5);
    EXPECT_EQ(backTimeReads.back(), 98);
    EXPECT_EQ(host.unregisteredReads, 0);
}

}  // namespace
