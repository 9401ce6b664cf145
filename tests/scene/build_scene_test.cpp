// The scene as built: its particles, its forces in registration order, and
// how the fresh ball responds to one step.

#include <gtest/gtest.h>

#include "counting_allocator.h"
#include "fake_host.h"
#include "linked_plugin.h"
#include "particles/gravity_force.h"
#include "particles/link_force.h"
#include "plugin/plugin_state.h"
#include "scene/body_tables.h"
#include "scene/build_scene.h"

namespace {

// Builds the scene into the global plugin state and holds the result against the body tables and
// literal values. The fixture tests start from a reset state and a new buildScene, then read
// particles and forces by index, so registration order is part of what they check. The
// out-of-memory test goes through the plugin's init instead, with the allocation failure moved one
// further in each round.
class BuildScene : public ::testing::Test {
  protected:
    void SetUp() override {
        resetPluginState();
        buildScene(plugin.scene);
        ASSERT_NE(plugin.scene.sceneSystem, nullptr);
    }

    Particle* particle(int i) const { return plugin.scene.sceneSystem->particles[i]; }
    LinkForce* link(int i) const {
        // Null when the force at i is not a LinkForce. The loop over 0..65 asserts against this,
        // and the spot checks after it rely on that.
        return dynamic_cast<LinkForce*>(plugin.scene.sceneSystem->forces[i]);
    }
};

TEST_F(BuildScene, ParticlesStartAtRestOnTheirTablePositions) {
    ASSERT_EQ(plugin.scene.sceneSystem->particleCount, 20);
    ASSERT_EQ(plugin.scene.sceneSystem->particles.size(), 20u);
    EXPECT_EQ(plugin.scene.sceneSystem->time, 0.0);
    EXPECT_EQ(plugin.scene.sceneSystem->timeStep, 0.0);
    for (int i = 0; i < 20; ++i) {
        const Particle& p = *particle(i);
        const Vec3 expected = i < 19 ? restPositions[i] : Vec3{};
        EXPECT_EQ(p.position.x, expected.x) << i;
        EXPECT_EQ(p.position.y, expected.y) << i;
        EXPECT_EQ(p.position.z, expected.z) << i;
        EXPECT_EQ(p.velocity.lengthSquared(), 0.0) << i;
        EXPECT_EQ(p.mass, 1.0) << i;
        EXPECT_EQ(p.tag, -1) << i;
        EXPECT_EQ(p.userValue, 0.0) << i;
        EXPECT_EQ(p.radius, i <= 12 ? 0.9 : 0.1) << i;
    }
}

TEST_F(BuildScene, SixtySixLinksThenADisabledGravity) {
    ASSERT_EQ(plugin.scene.sceneSystem->forces.size(), 67u);

    struct Expected {
        int first, second;
        double damping, restLength;
    };
    auto expectedLink = [](int i) -> Expected {
        if (i < kLinkPairCount) {
            return {linkPairs[i].first, linkPairs[i].second, 0.25, 1.0};
        }
        // The links after the table's pairs come four to an anchor: k is the group, j the place in
        // it. With 42 pairs, force 45 gives k = 3 / 4 = 0 and j = 3, so it joins
        // anchorGroups[0][3] to particle 13 at rest length 1.0.
        const int k = (i - kLinkPairCount) / 4;
        const int j = (i - kLinkPairCount) % 4;
        return {anchorGroups[k][j], 13 + k, 0.1, j < 2 ? 1.4510592 : 1.0};
    };
    for (int i = 0; i < 66; ++i) {
        const LinkForce* f = link(i);
        ASSERT_NE(f, nullptr) << "force " << i << " is a link";
        const Expected e = expectedLink(i);
        EXPECT_TRUE(f->enabled) << i;
        ASSERT_EQ(f->particles.size(), 2u) << i;
        EXPECT_EQ(f->particleCount, 2) << i;
        EXPECT_EQ(f->particles[0], particle(e.first)) << i;
        EXPECT_EQ(f->particles[1], particle(e.second)) << i;
        ASSERT_EQ(f->pairs.size(), 1u) << i;
        // Pair entries index the force's own two-particle list, not the scene: force 9 joins
        // particles 8 and 1, yet its pair is still 0 and 1.
        EXPECT_EQ(f->pairs[0].first, 0) << i;
        EXPECT_EQ(f->pairs[0].second, 1) << i;
        EXPECT_EQ(f->damping, e.damping) << i;
        EXPECT_EQ(f->stiffness, 0.6) << i;
        EXPECT_EQ(f->restLength, e.restLength) << i;
        EXPECT_EQ(f->minLength, 0.5) << i;
        EXPECT_EQ(f->tolerance, 0.001) << i;
        EXPECT_EQ(&f->system, plugin.scene.sceneSystem) << i;
    }

    // A few links by their literal particles, independent of the tables.
    struct Spot {
        int force, first, second;
    };
    for (const Spot& s : {Spot{9, 8, 1}, Spot{42, 10, 13}, Spot{45, 7, 13}, Spot{65, 1, 18}}) {
        EXPECT_EQ(link(s.force)->particles[0], particle(s.first)) << s.force;
        EXPECT_EQ(link(s.force)->particles[1], particle(s.second)) << s.force;
    }

    const auto* gravity = dynamic_cast<const GravityForce*>(plugin.scene.sceneSystem->forces[66]);
    ASSERT_NE(gravity, nullptr);
    EXPECT_FALSE(gravity->enabled);
    EXPECT_EQ(gravity->gravity.x, 0.0);
    EXPECT_EQ(gravity->gravity.y, -9.8);
    EXPECT_EQ(gravity->gravity.z, 0.0);
    ASSERT_EQ(gravity->particles.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(gravity->particles[i], particle(i)) << i;
    }
}

// The 30 stretched surface edges pull inward; spokes and anchor links start
// inside their dead zones, and gravity is off.
TEST_F(BuildScene, OneStepOfTheFreshBall) {
    plugin.scene.sceneSystem->timeStep = 0.04;
    plugin.scene.sceneSystem->eulerStep();
    for (int i = 0; i < 20; ++i) {
        const Particle& p = *particle(i);
        const Vec3 start = i < 19 ? restPositions[i] : Vec3{};
        // Exact equality holds because the ball starts with zero velocity and the step moves
        // positions by the velocity from before it.
        EXPECT_EQ(p.position.x, start.x) << i;
        EXPECT_EQ(p.position.y, start.y) << i;
        EXPECT_EQ(p.position.z, start.z) << i;
        if (i < 12) {
            // The ball is centred on the origin, so a negative dot product means motion toward the
            // centre. Surface edges are about 1.0515 long against a rest length of 1.0, well past
            // the 0.001 tolerance.
            EXPECT_LT(dot(p.velocity, p.position), 0.0) << i;
        } else {
            EXPECT_EQ(p.velocity.lengthSquared(), 0.0) << i;
        }
    }
}

// Whichever allocation of init fails, init leaves no scene (frames are then
// ignored and a later init builds it) and, as the sanitizer build checks, no
// leftovers; never a part of a scene that a frame would read past.
TEST(BuildSceneOutOfMemory, InitLeavesNoPartialScene) {
    resetPluginState();
    FakeHost host;
    patchFakeHost(linkedPlugin());
    long failures = 0;
    // State is reset once, before the loop, so a retry starts from whatever the failed init left
    // behind. The cap of 5000 ends the loop if init never succeeds, and the null check after it
    // then reports that.
    for (long n = 0; n < 5000; ++n) {
        failAllocationsAfter(n);
        const bool ok = linkedPlugin().init();
        // Lifted before the assertions, which may allocate themselves.
        failAllocationsAfter(-1);
        if (ok) {
            break;
        }
        ++failures;
        ASSERT_EQ(plugin.scene.sceneSystem, nullptr) << "failing allocation " << n;
        host.clearReads();
        linkedPlugin().redraw_driver(1, 0);
        EXPECT_EQ(host.timeReads, 0) << "failing allocation " << n;
    }
    ASSERT_NE(plugin.scene.sceneSystem, nullptr);
    EXPECT_EQ(plugin.scene.sceneSystem->particleCount, 20);
    EXPECT_EQ(plugin.scene.sceneSystem->forces.size(), 67u);
    // The limit n grows by one a round, so failures ends equal to the first n at which init
    // succeeds; more than 66 means at least 67, the number of forces.
    EXPECT_GT(failures, 66) << "the scene needs at least one allocation per force";
}

}  // namespace
