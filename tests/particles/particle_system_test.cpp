/*
 * Tests how a particle system stores its particles, runs its forces, takes an explicit Euler step
 * and reflects a particle off a plane. A force acts in a step only after two links are made: the
 * particle goes into the force's own list with addParticle, and the force into the system's list
 * with addForce. A step then clears the accumulators, runs the enabled forces in order and
 * integrates with the result. Two small Force subclasses expose what happens inside that sequence.
 * Many tests use a time step of zero, so that forces run while positions stay where they were put.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "math/vec_matchers.h"
#include "particles/constant_force.h"
#include "particles/force.h"
#include "particles/gravity_force.h"
#include "particles/link_force.h"
#include "particles/particle_system.h"

namespace {

using testing::ElementsAre;

// Records what the accumulator of its first particle held when apply ran, and
// then adds a fixed force, so that the order of application is visible.
class RecordingForce : public Force {
  public:
    RecordingForce(ParticleSystem& system_, Vec3 push_) : Force(system_), push(push_) {}

    // The copy goes into seen before push is added, so seen[k] is what earlier forces had left
    // when call k began. particles[0] is read without a check, so the force needs a particle
    // before it runs.
    void apply() override {
        ++calls;
        seen.push_back(particles[0]->force);
        for (Particle* p : particles) {
            p->force += push;
        }
    }

    Vec3 push;
    // Tells a force that was skipped from one that ran and pushed by nothing.
    int calls = 0;
    std::vector<Vec3> seen;
};

// Changes a velocity inside apply, as the link force's correction does.
class VelocitySetter : public Force {
  public:
    VelocitySetter(ParticleSystem& system_, Vec3 velocity_) : Force(system_), velocity(velocity_) {}
    // Assigns the velocity and leaves the accumulator alone, so no acceleration is mixed into the
    // result. Needs at least one particle in the list.
    void apply() override { particles[0]->velocity = velocity; }
    Vec3 velocity;
};

// For tests in which tag, user value and radius play no part; they are fixed at -1, 0 and 0.5.
// Position alone gives a particle at rest with mass 1.
void addAt(ParticleSystem& s, Vec3 position, Vec3 velocity = {}, double mass = 1.0) {
    s.addParticle(position, velocity, mass, -1, 0.0, 0.5);
}

TEST(ParticleSystem, StartsEmpty) {
    const ParticleSystem s(0.25);
    EXPECT_TRUE(s.particles.empty());
    EXPECT_TRUE(s.forces.empty());
    EXPECT_EQ(s.time, 0.0);
    EXPECT_EQ(s.timeStep, 0.25);
    EXPECT_EQ(s.particleCount, 0);
    EXPECT_EQ(s.stateSize(), 0);
}

TEST(ParticleSystem, AddParticleStoresEveryFieldAndIndexesInCreationOrder) {
    ParticleSystem s(0.0);
    // userValue comes before radius in the argument list.
    s.addParticle({1, 2, 3}, {4, 5, 6}, 2.0, 7, 0.25, 0.9);
    s.addParticle({-1, 0, 0}, {}, 3.0, -1, 0.0, 0.1);
    ASSERT_EQ(s.particleCount, 2);
    ASSERT_EQ(s.particles.size(), 2u);
    // Each particle takes six numbers, three for position and three for velocity.
    EXPECT_EQ(s.stateSize(), 12);

    const Particle& p = *s.particles[0];
    EXPECT_EQ(p.mass, 2.0);
    EXPECT_EQ(p.tag, 7);
    EXPECT_THAT(p.position, VecEq(1, 2, 3));
    EXPECT_THAT(p.velocity, VecEq(4, 5, 6));
    // Force and the linked flag are not arguments of addParticle; they have to start cleared.
    EXPECT_THAT(p.force, VecEq(0, 0, 0));
    EXPECT_EQ(p.radius, 0.9);
    EXPECT_EQ(p.userValue, 0.25);
    EXPECT_FALSE(p.linked);

    EXPECT_EQ(s.particles[1]->mass, 3.0);
    EXPECT_EQ(s.particles[1]->radius, 0.1);
}

TEST(ParticleSystem, StateAndDerivativeLayoutIsPositionThenVelocityPerParticle) {
    ParticleSystem s(0.0);
    addAt(s, {1, 2, 3}, {4, 5, 6}, 2.0);
    addAt(s, {7, 8, 9}, {10, 11, 12}, 4.0);
    // The masses 2 and 4 differ on purpose: the force scales with mass and the derivative divides
    // by it again, so both particles must show the same acceleration.
    ConstantForce push(s, {1, 2, 3});  // force = mass * acceleration
    push.addParticle(*s.particles[0]);
    push.addParticle(*s.particles[1]);
    s.addForce(push);

    // The system writes through a bare pointer, so the caller sizes the buffer: 2 particles times
    // 6 numbers.
    std::vector<double> state(12);
    s.getState(state.data());
    EXPECT_THAT(state, ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));

    std::vector<double> derivative(12);
    s.computeDerivative(derivative.data());
    // Per particle this is velocity, then force / mass. For the first one the force is 2 * (1, 2,
    // 3) = (2, 4, 6), and dividing by 2 gives 1, 2, 3.
    EXPECT_THAT(derivative, ElementsAre(4, 5, 6, 1, 2, 3, 10, 11, 12, 1, 2, 3));

    // Each of the four vectors has one non-zero number, and all four numbers differ, so a value
    // read from the wrong slot shows.
    const std::vector<double> next = {0, 0, 1, 0, 2, 0, 3, 0, 0, 0, 0, 4};
    s.setState(next.data());
    EXPECT_THAT(s.particles[0]->position, VecEq(0, 0, 1));
    EXPECT_THAT(s.particles[0]->velocity, VecEq(0, 2, 0));
    EXPECT_THAT(s.particles[1]->position, VecEq(3, 0, 0));
    EXPECT_THAT(s.particles[1]->velocity, VecEq(0, 0, 4));
}

TEST(EulerStep, EmptySystemOnlyAdvancesTheClock) {
    // 0.125 is exact in binary, so two steps sum to exactly 0.25 and the clock can be compared
    // without a tolerance.
    ParticleSystem s(0.125);
    s.eulerStep();
    s.eulerStep();
    EXPECT_EQ(s.time, 0.25);
}

TEST(EulerStep, FreeParticleMovesWithItsVelocity) {
    ParticleSystem s(0.5);
    addAt(s, {1, 1, 1}, {1, 2, 3});
    s.eulerStep();
    EXPECT_THAT(s.particles[0]->position, VecEq(1.5, 2.0, 2.5));
    EXPECT_THAT(s.particles[0]->velocity, VecEq(1, 2, 3));
    EXPECT_EQ(s.time, 0.5);
}

// Explicit Euler: the position moves with the velocity from before the step.
TEST(EulerStep, GravityTwoSteps) {
    ParticleSystem s(0.1);
    addAt(s, {0, 0, 0}, {}, 2.0);
    GravityForce gravity(s);
    gravity.addParticle(*s.particles[0]);
    s.addForce(gravity);
    const Particle& p = *s.particles[0];

    // The same operations in the same order: force / mass, times h, plus state.
    const double hAccel = ((2.0 * -9.8) / 2.0) * 0.1;
    s.eulerStep();
    // The velocity before the first step was zero, so only the velocity changes here; the fall
    // begins in the second step.
    EXPECT_THAT(p.position, VecEq(0, 0, 0));
    EXPECT_THAT(p.velocity, VecEq(0, 0.0 + hAccel, 0));
    EXPECT_NEAR(p.velocity.y, -0.98, 1e-15);
    EXPECT_THAT(p.force, VecEq(0, -19.6, 0));  // kept until the next evaluation

    // The second step starts from -0.98: the position moves by -0.98 * 0.1 = -0.098, and the
    // velocity goes on to -1.96.
    const double v1 = 0.0 + hAccel;
    s.eulerStep();
    EXPECT_THAT(p.position, VecEq(0, 0.0 + v1 * 0.1, 0));
    EXPECT_THAT(p.velocity, VecEq(0, v1 + hAccel, 0));
    EXPECT_NEAR(p.position.y, -0.098, 1e-15);
    EXPECT_NEAR(p.velocity.y, -1.96, 1e-15);
    EXPECT_NEAR(s.time, 0.2, 1e-15);
}

// The step goes through the particles in slices: every particle, the last of
// a slice, the first of the next and those of a part slice, moves by its own
// state and force, and lands where it belongs.
TEST(EulerStep, EveryParticleOfALargeSystemStepsWithItsOwnState) {
    constexpr int kCount = 300;
    ParticleSystem s(0.25);
    ConstantForce push(s, {1, -2, 4});
    for (int i = 0; i < kCount; ++i) {
        const double x = i;
        // Position and velocity depend on i and the mass cycles through 1, 2 and 3, so state or
        // force taken from a neighbour gives a wrong result.
        addAt(s, {x, -x, 0.5 * x}, {0.5 * x, 1, -x}, 1.0 + i % 3);
        push.addParticle(*s.particles[i]);
    }
    s.addForce(push);

    s.eulerStep();
    for (int i = 0; i < kCount; ++i) {
        const double x = i;
        const double m = 1.0 + i % 3;
        const Particle& p = *s.particles[i];
        // The force is rebuilt and divided by m again below to follow the step's own arithmetic.
        // For i = 4, m is 2 and f is (2, -4, 8); x goes from 4 to 4 + 2 * 0.25 = 4.5, and its
        // velocity from 2 to 2.25.
        const Vec3 f = m * Vec3(1, -2, 4);
        SCOPED_TRACE(i);
        EXPECT_THAT(p.position, VecEq(x + 0.5 * x * 0.25, -x + 0.25, 0.5 * x + -x * 0.25));
        EXPECT_THAT(p.velocity,
                    VecEq(0.5 * x + (f.x / m) * 0.25, 1 + (f.y / m) * 0.25, -x + (f.z / m) * 0.25));
    }
}

// Each force sees the accumulators cleared and then changed only by the
// forces before it; disabled ones are skipped without running.
TEST(EulerStep, ForcesRunInRegistrationOrderOnClearedAccumulators) {
    ParticleSystem s(0.0);
    addAt(s, {});
    s.particles[0]->force = {100, 100, 100};  // stale value from outside a step
    // The enabled forces push along different axes, so each sum shows which of them have run. The
    // disabled one shares z with the third but is far larger.
    RecordingForce first(s, {1, 0, 0});
    RecordingForce disabled(s, {0, 0, 50});
    RecordingForce second(s, {0, 2, 0});
    RecordingForce third(s, {0, 0, 4});
    for (RecordingForce* f : {&first, &disabled, &second, &third}) {
        f->addParticle(*s.particles[0]);
        s.addForce(*f);
    }
    disabled.enabled = false;

    s.eulerStep();
    EXPECT_EQ(disabled.calls, 0);
    // These must stop the test on failure, because seen[0] is read below and would not exist if
    // apply had not run.
    ASSERT_EQ(first.calls, 1);
    ASSERT_EQ(second.calls, 1);
    ASSERT_EQ(third.calls, 1);
    EXPECT_THAT(first.seen[0], VecEq(0, 0, 0));
    EXPECT_THAT(second.seen[0], VecEq(1, 0, 0));
    EXPECT_THAT(third.seen[0], VecEq(1, 2, 0));
    EXPECT_THAT(s.particles[0]->force, VecEq(1, 2, 4));

    // Re-enabling takes effect at the next evaluation.
    disabled.enabled = true;
    s.eulerStep();
    EXPECT_EQ(disabled.calls, 1);
    // The accumulator is cleared again, so nothing remains of the first step: z is 50 + 4 = 54,
    // not 58.
    EXPECT_THAT(s.particles[0]->force, VecEq(1, 2, 54));
}

TEST(EulerStep, ForceRegisteredTwiceActsTwice) {
    ParticleSystem s(1.0);
    addAt(s, {}, {}, 2.0);
    ConstantForce push(s, {0, 0, 1});
    push.addParticle(*s.particles[0]);
    s.addForce(push);
    s.addForce(push);
    s.eulerStep();
    // Each registration adds mass * acceleration = 2, which makes 4; dividing by the mass and
    // multiplying by h = 1 gives a velocity of 2.
    EXPECT_THAT(s.particles[0]->force, VecEq(0, 0, 4));
    EXPECT_THAT(s.particles[0]->velocity, VecEq(0, 0, 2));
}

TEST(EulerStep, PositionMovesWithVelocityChangedInsideApply) {
    ParticleSystem s(0.5);
    addAt(s, {1, 0, 0}, {-8, 0, 0});
    VelocitySetter setter(s, {2, 4, 0});
    setter.addParticle(*s.particles[0]);
    s.addForce(setter);
    s.eulerStep();
    // The velocity is read after the forces have run: x = 1 + 2 * 0.5 = 2. The earlier velocity of
    // -8 would have given -3.
    EXPECT_THAT(s.particles[0]->position, VecEq(2, 2, 0));
    EXPECT_THAT(s.particles[0]->velocity, VecEq(2, 4, 0));
}

// With h = 0 nothing integrates, but forces still run with their side effects.
TEST(EulerStep, ZeroStepStillRunsForces) {
    ParticleSystem s(0.0);
    // A start time other than zero shows that the clock is left as it was, not reset.
    s.time = 3.0;
    addAt(s, {0.4, 0, 0}, {-1, 2, 0}, 2.0);
    addAt(s, {0, 0, 0});
    LinkForce link(s, 0.25, 0.6, 1.0, 0.5, 0.001);
    link.addParticle(*s.particles[0]);
    link.addParticle(*s.particles[1]);
    link.addPair(0, 1);
    s.addForce(link);
    GravityForce gravity(s);
    gravity.addParticle(*s.particles[0]);
    s.addForce(gravity);

    s.eulerStep();
    const Particle& a = *s.particles[0];
    EXPECT_EQ(s.time, 3.0);
    EXPECT_THAT(a.position, VecEq(0.4, 0, 0));
    EXPECT_THAT(a.velocity, VecEq(0, 2, 0));  // the approach along the link is gone
    // The link pushes with (1 - 0.4) * 0.6 = 0.36 from stiffness and 1 * 0.25 from damping. The
    // damping part comes from the approach speed before it was removed. Gravity adds 2 * -9.8 in
    // y.
    EXPECT_THAT(a.force, VecNear(0.61, -19.6, 0.0, 1e-15));
    EXPECT_TRUE(a.linked);
    EXPECT_TRUE(s.particles[1]->linked);
}

TEST(ParticleSystem, RemoveForcesShiftsTheRestDown) {
    ParticleSystem s(0.0);
    addAt(s, {});
    RecordingForce f0(s, {}), f1(s, {}), f2(s, {}), f3(s, {}), f4(s, {});
    for (RecordingForce* f : {&f0, &f1, &f2, &f3, &f4}) {
        f->addParticle(*s.particles[0]);
        s.addForce(*f);
    }
    // The range is half open: indexes 1 and 2 go, 3 stays.
    s.removeForces(1, 3);
    EXPECT_THAT(s.forces, ElementsAre(&f0, &f3, &f4));
    // Equal bounds are an empty range and remove nothing.
    s.removeForces(2, 2);
    EXPECT_THAT(s.forces, ElementsAre(&f0, &f3, &f4));
    s.eulerStep();
    EXPECT_EQ(f0.calls, 1);
    EXPECT_EQ(f1.calls, 0);
    EXPECT_EQ(f2.calls, 0);
    EXPECT_EQ(f3.calls, 1);
    EXPECT_EQ(f4.calls, 1);
    s.removeForces(0, 3);
    EXPECT_TRUE(s.forces.empty());
}

// Forces hold particle addresses: growing the system must not move them.
TEST(ParticleSystem, ParticleAddressesSurviveGrowth) {
    ParticleSystem s(1.0);
    GravityForce gravity(s);
    std::vector<const Particle*> addresses;
    for (int i = 0; i < 1000; ++i) {
        addAt(s, {static_cast<double>(i), 0, 0});
        addresses.push_back(s.particles[i]);
        if (i % 100 == 0) {
            // The address is taken while the system is still growing, so the step below works
            // through pointers that are older than most of the particles.
            gravity.addParticle(*s.particles[i]);
        }
    }
    s.addForce(gravity);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(s.particles[i], addresses[i]);
        ASSERT_EQ(s.particles[i]->position.x, i);
    }
    s.eulerStep();
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(s.particles[i]->velocity.y, i % 100 == 0 ? -9.8 : 0.0) << "particle " << i;
    }
}

TEST(ParticleSystem, RemoveParticleTakesItOutOfTheListAndOfEveryForce) {
    ParticleSystem s(1.0);
    for (int i = 0; i < 4; ++i) {
        addAt(s, {static_cast<double>(i), 0, 0});
    }
    // Pointers are kept because indexes shift on removal: the particle at index 2 moves to index
    // 1.
    Particle* p0 = s.particles[0];
    Particle* removed = s.particles[1];
    Particle* p2 = s.particles[2];
    Particle* p3 = s.particles[3];
    ConstantForce onAll(s, {1, 0, 0});
    ConstantForce onRemovedTwice(s, {0, 1, 0});
    for (Particle* p : s.particles) {
        onAll.addParticle(*p);
    }
    onRemovedTwice.addParticle(*removed);
    // A particle may be in one force's list more than once, and removal has to take out every
    // entry, not just the first.
    onRemovedTwice.addParticle(*removed);
    onRemovedTwice.addParticle(*p3);
    s.addForce(onAll);
    s.addForce(onRemovedTwice);

    s.removeParticle(1);
    EXPECT_EQ(s.particleCount, 3);
    EXPECT_EQ(s.stateSize(), 18);
    EXPECT_THAT(s.particles, ElementsAre(p0, p2, p3));
    EXPECT_THAT(onAll.particles, ElementsAre(p0, p2, p3));
    EXPECT_THAT(onRemovedTwice.particles, ElementsAre(p3));

    s.eulerStep();
    EXPECT_THAT(p0->velocity, VecEq(1, 0, 0));
    // p3 is still in both lists and gets one push from each; p0 is only in the first.
    EXPECT_THAT(p3->velocity, VecEq(1, 1, 0));
}

// The freed slot is reused; what the old particle carried must not show through.
TEST(ParticleSystem, ParticleAddedAfterRemovalStartsFresh) {
    ParticleSystem s(0.0);
    addAt(s, {});
    addAt(s, {1, 0, 0});
    s.particles[1]->linked = true;
    s.particles[1]->force = {5, 5, 5};
    s.removeParticle(1);
    s.addParticle({9, 9, 9}, {1, 1, 1}, 3.0, 4, 0.5, 0.2);
    ASSERT_EQ(s.particleCount, 2);
    const Particle& p = *s.particles[1];
    EXPECT_THAT(p.position, VecEq(9, 9, 9));
    EXPECT_THAT(p.force, VecEq(0, 0, 0));
    EXPECT_FALSE(p.linked);
    EXPECT_EQ(p.tag, 4);
}

TEST(ParticleSystem, ClearParticlesEmptiesTheSystem) {
    ParticleSystem s(0.5);
    for (int i = 0; i < 300; ++i) {
        addAt(s, {});
    }
    // Leaves a gap among the 300 particles, so that clearing is also tested after a removal.
    s.removeParticle(7);
    s.clearParticles();
    EXPECT_TRUE(s.particles.empty());
    EXPECT_EQ(s.particleCount, 0);
    EXPECT_EQ(s.stateSize(), 0);
    s.eulerStep();
    EXPECT_EQ(s.time, 0.5);

    addAt(s, {2, 0, 0}, {1, 0, 0});
    ASSERT_EQ(s.particleCount, 1);
    s.eulerStep();
    EXPECT_THAT(s.particles[0]->position, VecEq(2.5, 0, 0));
}

// One collision with the expected return value in hit. Where hit is false, velocityAfter repeats
// velocity. The name becomes part of the test name, so it may hold only letters, digits and
// underscores.
struct PlaneCase {
    const char* name;
    Vec3 position;
    Vec3 velocity;
    bool hit;
    Vec3 velocityAfter;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PlaneCase.
void PrintTo(const PlaneCase& c, std::ostream* os) {
    *os << c.name;
}

// Plane through (0, 1, 0) with normal +y, restitution 0.5, particle radius 0.5.
class CollidePlane : public testing::TestWithParam<PlaneCase> {};

TEST_P(CollidePlane, ReflectsOnlyApproachWithinRadius) {
    const PlaneCase& c = GetParam();
    ParticleSystem s(0.0);
    s.addParticle(c.position, c.velocity, 1.0, 0, 0.0, 0.5);
    Particle& p = *s.particles[0];
    // Arguments are a point on the plane, its normal, the restitution and the particle, whose own
    // radius sets the contact distance.
    EXPECT_EQ(ParticleSystem::collidePlane({0, 1, 0}, {0, 1, 0}, 0.5, p), c.hit);
    EXPECT_THAT(p.velocity, SameVec(c.velocityAfter));
    EXPECT_THAT(p.position, SameVec(c.position));  // never corrected
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CollidePlane,
    testing::Values(PlaneCase{"ApproachingWithinRadius", {3, 1.25, 0}, {1, -2, 3}, true, {1, 1, 3}},
                    PlaneCase{
                        "ApproachingBelowThePlane", {0, -4, 0}, {0, -1, 0}, true, {0, 0.5, 0}},
                    PlaneCase{"ExactlyAtRadius", {0, 1.5, 0}, {1, -2, 3}, false, {1, -2, 3}},
                    PlaneCase{"OutsideRadius", {0, 2, 0}, {1, -2, 3}, false, {1, -2, 3}},
                    PlaneCase{"MovingAway", {0, 1.25, 0}, {1, 2, 3}, false, {1, 2, 3}},
                    PlaneCase{"MovingAlong", {0, 1.25, 0}, {1, 0, 3}, false, {1, 0, 3}}),
    [](const testing::TestParamInfo<PlaneCase>& info) { return std::string(info.param.name); });

TEST(CollidePlaneSlanted, SplitsVelocityAlongTheNormal) {
    ParticleSystem s(0.0);
    s.addParticle({0, 0, 0}, {0, -2, 0}, 1.0, 0, 0.0, 1.0);
    Particle& p = *s.particles[0];
    // Normal (0.6, 0.8, 0): normal part of (0, -2, 0) is -1.6 * n.
    EXPECT_TRUE(ParticleSystem::collidePlane({0, 0, 0}, {0.6, 0.8, 0}, 1.0, p));
    // The normal part is (-0.96, -1.28, 0), which leaves (0.96, -0.72, 0) along the plane.
    // Restitution 1 reverses the normal part in full: 0.96 + 0.96 = 1.92 and -0.72 + 1.28 = 0.56.
    EXPECT_THAT(p.velocity, VecNear(1.92, 0.56, 0.0, 1e-15));
}

}  // namespace
