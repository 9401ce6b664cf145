/*
 * Checks what single forces add to the accumulators of their particles. The tests call apply
 * directly instead of stepping the system, so nothing clears the accumulators first and the
 * results include what was there before. A shared fixture supplies a light and a heavy particle,
 * which separates forces that scale with mass from those that do not.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "math/vec_matchers.h"
#include "particles/constant_force.h"
#include "particles/drag_force.h"
#include "particles/force.h"
#include "particles/gravity_force.h"
#include "particles/particle_system.h"

namespace {

// Two particles of masses 1 and 2 with non-zero velocities and a stale
// accumulator, so that a force reading or writing the wrong field shows.
class UniformForce : public testing::Test {
  protected:
    UniformForce() {
        system.addParticle({1, 2, 3}, {1, -2, 4}, 1.0, 0, 0.0, 0.1);
        system.addParticle({-1, 0, 5}, {0.5, 0, -1}, 2.0, 0, 0.0, 0.1);
        // Only the light particle starts with a force; the heavy one stays at zero.
        light().force = {1, 1, 1};
    }
    Particle& light() { return *system.particles[0]; }
    Particle& heavy() { return *system.particles[1]; }

    ParticleSystem system{0.0};
};

TEST_F(UniformForce, NewForcesAreEnabledEmptyAndInert) {
    std::unique_ptr<Force> forces[] = {std::make_unique<Force>(system),
                                       std::make_unique<GravityForce>(system),
                                       std::make_unique<ConstantForce>(system, Vec3(1, 2, 3)),
                                       std::make_unique<DragForce>(system, 0.5)};
    for (auto& f : forces) {
        EXPECT_TRUE(f->enabled);
        EXPECT_TRUE(f->particles.empty());
        EXPECT_EQ(f->particleCount, 0);
        EXPECT_EQ(&f->system, &system);
        // With an empty particle list apply must run and change nothing, even though the system
        // itself has particles.
        f->apply();
    }
    EXPECT_THAT(light().force, VecEq(1, 1, 1));
    EXPECT_THAT(heavy().force, VecEq(0, 0, 0));
}

TEST_F(UniformForce, BaseApplyLeavesParticlesUnchanged) {
    Force base(system);
    base.addParticle(light());
    base.apply();
    EXPECT_EQ(base.particleCount, 1);
    EXPECT_THAT(light().force, VecEq(1, 1, 1));
    EXPECT_THAT(light().velocity, VecEq(1, -2, 4));
    EXPECT_THAT(light().position, VecEq(1, 2, 3));
}

TEST_F(UniformForce, GravityGivesEveryMassTheSameAcceleration) {
    GravityForce gravity(system);
    EXPECT_THAT(gravity.gravity, VecEq(0, -9.8, 0));
    // Drops the fixture's starting force so that gravity alone is compared.
    light().force = {};
    gravity.addParticle(light());
    gravity.addParticle(heavy());
    gravity.apply();
    EXPECT_THAT(light().force, VecEq(0, -9.8, 0));
    EXPECT_THAT(heavy().force, VecEq(0, -19.6, 0));
    EXPECT_THAT(light().velocity, VecEq(1, -2, 4));
}

TEST_F(UniformForce, ConstantForceAddsMassTimesAcceleration) {
    ConstantForce push(system, {0, 0, 1});
    push.addParticle(light());
    push.addParticle(heavy());
    push.apply();
    // The starting 1 in z is kept: 1 + 1 * 1 = 2.
    EXPECT_THAT(light().force, VecEq(1, 1, 2));
    EXPECT_THAT(heavy().force, VecEq(0, 0, 2));
}

TEST_F(UniformForce, DragOpposesVelocity) {
    DragForce drag(system, 0.5);
    drag.addParticle(light());
    drag.addParticle(heavy());
    drag.apply();
    // Each component is 1 - 0.5 * velocity, so z is 1 - 0.5 * 4 = -1. Mass plays no part: the
    // heavy particle gets -0.5 * 0.5 = -0.25 in x.
    EXPECT_THAT(light().force, VecEq(0.5, 2, -1));
    EXPECT_THAT(heavy().force, VecEq(-0.25, 0, 0.5));
}

TEST_F(UniformForce, ParticleAddedTwiceGetsTwoContributions) {
    ConstantForce push(system, {0, 0, 1});
    push.addParticle(heavy());
    push.addParticle(heavy());
    EXPECT_EQ(push.particleCount, 2);
    push.apply();
    // Each list entry adds 2 * 1, so two entries make 4.
    EXPECT_THAT(heavy().force, VecEq(0, 0, 4));
}

}  // namespace
