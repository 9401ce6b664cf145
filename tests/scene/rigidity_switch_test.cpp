// The rigidity set: 50 angle forces appended to the scene's forces as one
// block and taken out again by position.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "linked_plugin.h"
#include "particles/angle_force.h"
#include "particles/constant_force.h"
#include "plugin/plugin_state.h"
#include "scene/body_tables.h"
#include "scene/build_scene.h"
#include "scene/rigidity_switch.h"

namespace {

// Checks the set of angle forces that installAngleForces appends behind the scene's 67 forces and
// removeAngleForces takes out again. The tests work on the global plugin scene, rebuilt before
// each one, and compare snapshots of the force list to see identity and order. To see what the set
// does, a helper applies the forces from position 67 on and collects the result per particle. That
// helper works from the current positions and velocities, so the order of install, deform and
// measure matters.
constexpr std::size_t kSceneForces = 67;
// One force per row of the triangle table: 20 faces and 30 centre triangles.
constexpr std::size_t kSetSize = 50;

class RigiditySwitch : public testing::Test {
  protected:
    void SetUp() override { freshScene(); }
    void TearDown() override { resetPluginState(); }

    static void freshScene() {
        resetPluginState();
        buildScene(plugin.scene);
    }
    // Returns a copy, so a snapshot taken before an install or removal stays as it was.
    static std::vector<Force*> forces() { return plugin.scene.sceneSystem->forces; }
    static AngleForce* angleAt(std::size_t position) {
        return dynamic_cast<AngleForce*>(plugin.scene.sceneSystem->forces.at(position));
    }
    static Particle& particle(int i) { return *plugin.scene.sceneSystem->particles[i]; }

    // Moves, stretches and twists the ball, and gives every particle its own
    // velocity, so that every angle force has work to do.
    static void deformBall() {
        for (int i = 0; i < kParticleCount; ++i) {
            Particle& p = particle(i);
            const double s = 0.1 * i;
            // The arguments are evaluated before the assignment, so the z shear uses the old x.
            // The result builds on the current position, so a second call would deform the ball
            // further; two balls are comparable when both were deformed once from rest.
            p.position = Vec3(1.3 * p.position.x + 4.0, 0.7 * p.position.y - 2.0 + 0.05 * s,
                              p.position.z + 0.2 * p.position.x + 1.0);
            p.velocity = Vec3(0.3 - s, 0.1 * s, -0.2 + 0.5 * s);
        }
    }

    // The force that the registered set alone puts on each particle.
    static std::vector<Vec3> forceOfTheSet() {
        // Starts from zero so that force left by an earlier evaluation is not counted with the
        // set's.
        plugin.scene.sceneSystem->clearForces();
        for (std::size_t k = kSceneForces; k < plugin.scene.sceneSystem->forces.size(); ++k) {
            plugin.scene.sceneSystem->forces[k]->apply();
        }
        std::vector<Vec3> out;
        for (int i = 0; i < kParticleCount; ++i) {
            out.push_back(particle(i).force);
        }
        return out;
    }

    static void expectSameBits(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                // No tolerance is allowed: even a different order of summing, which may round
                // differently, can fail here.
                EXPECT_EQ(a[i][k], b[i][k]) << "particle " << i << " component " << k;
            }
        }
    }
};

TEST_F(RigiditySwitch, InstallAppendsOneSetOfFiftyInTriangleOrder) {
    const std::vector<Force*> before = forces();
    ASSERT_EQ(before.size(), kSceneForces);

    installAngleForces(plugin.scene);
    installAngleForces(plugin.scene);  // idempotent

    ASSERT_EQ(plugin.scene.sceneSystem->forces.size(), kSceneForces + kSetSize);
    EXPECT_TRUE(plugin.scene.angleForcesInstalled);
    EXPECT_EQ(plugin.scene.forceCountBefore, 67);
    // The set occupies positions 67 up to but not including 117. Had the second install added
    // another set, the list would end at 167.
    EXPECT_EQ(plugin.scene.forceCountAfter, 117);
    for (std::size_t k = 0; k < kSceneForces; ++k) {
        EXPECT_EQ(plugin.scene.sceneSystem->forces[k], before[k]) << "force " << k << " moved";
    }
    for (int t = 0; t < kTriangleCount; ++t) {
        SCOPED_TRACE(t);
        const AngleForce* f = angleAt(kSceneForces + t);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f, plugin.scene.angleForceTable[t]);
        EXPECT_EQ(&f->system, plugin.scene.sceneSystem);
        EXPECT_TRUE(f->enabled);
        ASSERT_EQ(f->particles.size(), 3u);
        for (int corner = 0; corner < 3; ++corner) {
            EXPECT_EQ(f->particles[corner], &particle(triangles[t][corner])) << "corner " << corner;
        }
        // Centre triangles get a tenth of a face's damping and stiffness.
        const bool face = t < 20;
        EXPECT_EQ(f->damping, face ? 0.25 : 0.025);
        EXPECT_EQ(f->stiffness, face ? 0.6 : 0.06);
        EXPECT_EQ(f->tolerance, 0.001);
    }
}

TEST_F(RigiditySwitch, RestAnglesAreThoseOfTheUndeformedBall) {
    installAngleForces(plugin.scene);
    for (int t = 0; t < kTriangleCount; ++t) {
        SCOPED_TRACE(t);
        const Vec3& rest = angleAt(kSceneForces + t)->restAngles;
        if (t < 20) {
            for (int corner = 0; corner < 3; ++corner) {
                // A face is equilateral, so its angles are 60 degrees, pi / 3.
                EXPECT_NEAR(rest[corner], 1.0471975512, 1e-9) << "corner " << corner;
            }
        } else {
            // The centre is corner 0 of every centre triangle.
            EXPECT_NEAR(rest[0], 1.1071487178, 1e-9);
            // Both spokes are 1 long, so the triangle is isosceles: the other two corners share
            // what is left, (pi - 1.1071487178) / 2 = 1.0172219679.
            EXPECT_NEAR(rest[1], 1.0172219679, 1e-9);
            EXPECT_NEAR(rest[2], 1.0172219679, 1e-9);
        }
    }
    // Measured by the force itself, every corner of the ball at rest lies in
    // its dead zone, whatever the particles' velocities.
    for (int i = 0; i < kParticleCount; ++i) {
        // Nonzero velocities show that damping is silent in the dead zone as well as stiffness.
        particle(i).velocity = Vec3(0.5 * i, -1.0, 2.0 - i);
    }
    for (const Vec3& f : forceOfTheSet()) {
        EXPECT_EQ(f.x, 0.0);
        EXPECT_EQ(f.y, 0.0);
        EXPECT_EQ(f.z, 0.0);
    }
}

TEST_F(RigiditySwitch, RestAnglesIgnoreWhereTheBallIsWhenInstalled) {
    installAngleForces(plugin.scene);
    std::vector<Vec3> restAtRest;
    for (int t = 0; t < kTriangleCount; ++t) {
        // Copied by value, because the scene is rebuilt below before the comparison.
        restAtRest.push_back(plugin.scene.angleForceTable[t]->restAngles);
    }

    freshScene();
    deformBall();
    installAngleForces(plugin.scene);
    for (int t = 0; t < kTriangleCount; ++t) {
        for (int corner = 0; corner < 3; ++corner) {
            EXPECT_EQ(angleAt(kSceneForces + t)->restAngles[corner], restAtRest[t][corner])
                << "triangle " << t << " corner " << corner;
        }
    }
    // Installed on a deformed ball, the set pushes back from its first step.
    bool pushes = false;
    for (const Vec3& f : forceOfTheSet()) {
        pushes = pushes || f.length() > 0.0;
    }
    EXPECT_TRUE(pushes);
}

TEST_F(RigiditySwitch, RemovalTakesOutExactlyTheSet) {
    const std::vector<Force*> before = forces();

    removeAngleForces(plugin.scene);  // nothing installed yet
    EXPECT_EQ(forces(), before);
    EXPECT_FALSE(plugin.scene.angleForcesInstalled);

    installAngleForces(plugin.scene);
    removeAngleForces(plugin.scene);
    EXPECT_EQ(forces(), before);
    EXPECT_FALSE(plugin.scene.angleForcesInstalled);
    removeAngleForces(plugin.scene);  // idempotent
    EXPECT_EQ(forces(), before);
}

TEST_F(RigiditySwitch, RemovalIsByPositionSoLaterForcesMoveDown) {
    installAngleForces(plugin.scene);
    ConstantForce later(*plugin.scene.sceneSystem, Vec3(0.0, 1.0, 0.0));
    plugin.scene.sceneSystem->addForce(later);
    // Built before the removal: the 67 scene forces, then the later force, which moves from
    // position 117 to 67.
    std::vector<Force*> expected(plugin.scene.sceneSystem->forces.begin(),
                                 plugin.scene.sceneSystem->forces.begin() + kSceneForces);
    expected.push_back(&later);

    removeAngleForces(plugin.scene);
    EXPECT_EQ(forces(), expected);
    plugin.scene.sceneSystem->forces
        .pop_back();  // the local force must not outlive the test in the list
}

TEST_F(RigiditySwitch, ReinstalledSetTakesTheSamePlacesAndActsLikeAFreshOne) {
    installAngleForces(plugin.scene);
    const std::vector<Force*> first = forces();
    for (int round = 0; round < 5; ++round) {
        removeAngleForces(plugin.scene);
        installAngleForces(plugin.scene);
    }
    // Pointers are compared, so the same force objects must return, in the same order.
    EXPECT_EQ(forces(), first);
    for (int t = 0; t < kTriangleCount; ++t) {
        // Six installs in all must not pile up particles: appending three each time would give 18.
        EXPECT_EQ(plugin.scene.angleForceTable[t]->particles.size(), 3u) << "triangle " << t;
    }
    deformBall();
    // Measured before freshScene discards this ball. Both balls are deformed once from rest after
    // their last install, so the reinstalling is what sets them apart.
    const std::vector<Vec3> reinstalled = forceOfTheSet();

    freshScene();
    installAngleForces(plugin.scene);
    deformBall();
    expectSameBits(forceOfTheSet(), reinstalled);
}

}  // namespace
