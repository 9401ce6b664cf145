#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <tuple>

#include "force_paths.h"
#include "math/vec_matchers.h"
#include "particles/link_force.h"
#include "particles/particle_system.h"

namespace {

// The constants of the ball's body links.
constexpr double kDamping = 0.25;
constexpr double kStiffness = 0.6;
constexpr double kRest = 1.0;
constexpr double kMin = 0.5;
constexpr double kTolerance = 0.001;
constexpr double kTight = 1e-15;

// One link between A (first) and B (second), evaluated once.
class Link : public testing::Test {
  protected:
    void place(Vec3 posA, Vec3 velA, Vec3 posB, Vec3 velB) {
        system.addParticle(posA, velA, 1.0, 0, 0.0, 0.9);
        system.addParticle(posB, velB, 1.0, 0, 0.0, 0.9);
        link.addParticle(a());
        link.addParticle(b());
        link.addPair(0, 1);
    }
    Particle& a() { return *system.particles[0]; }
    Particle& b() { return *system.particles[1]; }

    ParticleSystem system{0.0};
    LinkForce link{system, kDamping, kStiffness, kRest, kMin, kTolerance};
};

struct LinkCase {
    const char* name;
    Vec3 posA, velA, posB, velB;
    Vec3 forceA;  // B receives the opposite
    Vec3 velAAfter, velBAfter;
};
void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

class LinkCases : public Link,
                  public testing::WithParamInterface<std::tuple<LinkCase, ForcePath>> {};

TEST_P(LinkCases, ForceAndVelocityCorrection) {
    const auto& [c, path] = GetParam();
    place(c.posA, c.velA, c.posB, c.velB);
    applyBy(path, link);
    EXPECT_THAT(a().force, VecNear(c.forceA.x, c.forceA.y, c.forceA.z, kTight));
    EXPECT_THAT(b().force, VecNear(-c.forceA.x, -c.forceA.y, -c.forceA.z, kTight));
    EXPECT_THAT(a().velocity, SameVec(c.velAAfter));
    EXPECT_THAT(b().velocity, SameVec(c.velBAfter));
    EXPECT_THAT(a().position, SameVec(c.posA));
    EXPECT_THAT(b().position, SameVec(c.posB));
    EXPECT_TRUE(a().linked);
    EXPECT_TRUE(b().linked);
}

INSTANTIATE_TEST_SUITE_P(
    Body, LinkCases,
    testing::Combine(
        testing::Values(
            // Stretched: s = 0.6 pulls A toward B.
            LinkCase{"Stretched", {2, 0, 0}, {}, {0, 0, 0}, {}, {-0.6, 0, 0}, {}, {}},
            // Off-axis and away from the origin: d = (1, 2, 2), L = 3, s = 1.2.
            LinkCase{"StretchedOffAxis", {2, 3, 3}, {}, {1, 1, 1}, {}, {-0.4, -0.8, -0.8}, {}, {}},
            // Inside the dead zone even while separating fast.
            LinkCase{"DeadZone",
                     {1.0005, 0, 0},
                     {30, -5, 0},
                     {0, 0, 0},
                     {-30, 0, 2},
                     {},
                     {30, -5, 0},
                     {-30, 0, 2}},
            // Compressed below the minimum, at rest: s = -0.36 pushes apart.
            LinkCase{"CompressedAtRest", {0.4, 0, 0}, {}, {0, 0, 0}, {}, {0.36, 0, 0}, {}, {}},
            // Compressed but separating: s = 2.14 would pull and is dropped.
            LinkCase{"CompressedPullDropped",
                     {0.4, 0, 0},
                     {10, 0, 0},
                     {0, 0, 0},
                     {},
                     {},
                     {10, 0, 0},
                     {}},
            // A approaches B: its approach is removed, the sideways part stays; s = -0.61.
            LinkCase{"FirstApproaches",
                     {0.4, 0, 0},
                     {-1, 2, 0},
                     {0, 0, 0},
                     {},
                     {0.61, 0, 0},
                     {0, 2, 0},
                     {}},
            // B approaches A: its velocity goes to zero; s = -0.61.
            LinkCase{"SecondApproaches",
                     {0.4, 0, 0},
                     {},
                     {0, 0, 0},
                     {1, 0, 0},
                     {0.61, 0, 0},
                     {},
                     {0, 0, 0}},
            // Exactly at the minimum length the pull (s = 1.95) acts and B, moving
            // toward A, keeps its velocity.
            LinkCase{"AtMinimumLength",
                     {0.5, 0, 0},
                     {10, 0, 0},
                     {0, 0, 0},
                     {1, 0, 0},
                     {-1.95, 0, 0},
                     {10, 0, 0},
                     {1, 0, 0}},
            // Just below it the same pull is dropped and B's approach is removed.
            LinkCase{"JustBelowMinimumLength",
                     {std::nextafter(0.5, 0.0), 0, 0},
                     {10, 0, 0},
                     {0, 0, 0},
                     {1, 0, 0},
                     {},
                     {10, 0, 0},
                     {0, 0, 0}},
            // Coincident particles: no direction, so no force and no correction.
            LinkCase{"Coincident",
                     {1, 1, 1},
                     {1, 2, 3},
                     {1, 1, 1},
                     {-1, 0, 4},
                     {},
                     {1, 2, 3},
                     {-1, 0, 4}}),
        testing::ValuesIn(kForcePaths)),
    [](const testing::TestParamInfo<std::tuple<LinkCase, ForcePath>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + nameOf(std::get<1>(info.param));
    });

TEST_F(Link, ExactStretchedForce) {
    place({0, 3, 4}, {0, 0.5, 0}, {0, 0, 0}, {});
    // L = 5; the force in the order the link computes it.
    const double s = (5.0 - kRest) * kStiffness + ((0.5 * 3.0) / 5.0) * kDamping;
    const Vec3 f = s * (Vec3(0, 3, 4) / 5.0);
    for (const ForcePath path : kForcePaths) {
        system.clearForces();
        applyBy(path, link);
        EXPECT_THAT(a().force, SameVec(-f)) << nameOf(path);
        EXPECT_THAT(b().force, SameVec(f)) << nameOf(path);
    }
}

// Both bounds of the dead zone are inside it; one ulp beyond, the full
// elastic error acts at once (about stiffness * tolerance, not zero).
TEST_F(Link, DeadZoneBoundsAreIncluded) {
    const double lower = kRest - kTolerance;
    const double upper = kRest + kTolerance;
    struct {
        double length;
        bool acts;
    } const cases[] = {{lower, false},
                       {upper, false},
                       {std::nextafter(lower, 0.0), true},
                       {std::nextafter(upper, 2.0), true}};
    for (const ForcePath path : kForcePaths) {
        for (const auto& c : cases) {
            ParticleSystem s(0.0);
            s.addParticle({c.length, 0, 0}, {}, 1.0, 0, 0.0, 0.9);
            s.addParticle({0, 0, 0}, {}, 1.0, 0, 0.0, 0.9);
            LinkForce l(s, kDamping, kStiffness, kRest, kMin, kTolerance);
            l.addParticle(*s.particles[0]);
            l.addParticle(*s.particles[1]);
            l.addPair(0, 1);
            applyBy(path, l);
            const double expected = c.acts ? -(c.length - kRest) * kStiffness : 0.0;
            EXPECT_NEAR(s.particles[0]->force.x, expected, kTight)
                << "L = " << c.length << ", " << nameOf(path);
            if (c.acts) {
                EXPECT_NEAR(std::abs(s.particles[0]->force.x), kStiffness * kTolerance, 1e-12);
            }
        }
    }
}

// With no minimum length a coincident pair would otherwise reach the
// application step with 0 / 0 in its force.
TEST(LinkCoincident, ContributesNothingEvenWithoutMinimumLength) {
    for (const ForcePath path : kForcePaths) {
        SCOPED_TRACE(nameOf(path));
        ParticleSystem s(0.0);
        s.addParticle({1, 1, 1}, {1, 2, 3}, 1.0, 0, 0.0, 0.9);
        s.addParticle({1, 1, 1}, {-1, 0, 4}, 1.0, 0, 0.0, 0.9);
        LinkForce l(s, kDamping, kStiffness, kRest, 0.0, kTolerance);
        l.addParticle(*s.particles[0]);
        l.addParticle(*s.particles[1]);
        l.addPair(0, 1);
        applyBy(path, l);
        EXPECT_THAT(s.particles[0]->force, VecEq(0, 0, 0));
        EXPECT_THAT(s.particles[1]->force, VecEq(0, 0, 0));
        EXPECT_THAT(s.particles[0]->velocity, VecEq(1, 2, 3));
        EXPECT_TRUE(s.particles[0]->linked);
        EXPECT_TRUE(s.particles[1]->linked);
    }
}

// Pairs index the force's own list, and later pairs see the velocity that
// earlier pairs corrected.
TEST(LinkPairs, IndexTheForceListAndSeeEarlierCorrections) {
    for (const ForcePath path : kForcePaths) {
        SCOPED_TRACE(nameOf(path));
        ParticleSystem s(0.0);
        s.addParticle({9, 9, 9}, {}, 1.0, 0, 0.0, 0.9);         // not in the link
        s.addParticle({-2, 0, 0}, {}, 1.0, 0, 0.0, 0.9);        // C
        s.addParticle({0.4, 0, 0}, {}, 1.0, 0, 0.0, 0.9);       // B
        s.addParticle({0, 0, 0}, {1, 0, 0}, 1.0, 0, 0.0, 0.9);  // A, moving toward B
        Particle& c = *s.particles[1];
        Particle& b = *s.particles[2];
        Particle& a = *s.particles[3];
        LinkForce l(s, kDamping, kStiffness, kRest, kMin, kTolerance);
        l.addParticle(b);
        l.addParticle(a);
        l.addParticle(c);
        l.addPair(1, 0);  // A-B: compressed, A's approach removed, s = -0.61
        l.addPair(1, 2);  // A-C: stretched, s = 0.6 only if A's velocity is already zero
        applyBy(path, l);
        EXPECT_THAT(a.velocity, VecEq(0, 0, 0));
        EXPECT_THAT(b.force, VecNear(0.61, 0, 0, kTight));
        EXPECT_THAT(c.force, VecNear(0.6, 0, 0, kTight));
        EXPECT_THAT(a.force, VecNear(-1.21, 0, 0, kTight));
        EXPECT_FALSE(s.particles[0]->linked);
        EXPECT_THAT(s.particles[0]->force, VecEq(0, 0, 0));
    }
}

TEST_F(Link, DisabledLinkDoesNothing) {
    place({0.4, 0, 0}, {-1, 0, 0}, {0, 0, 0}, {});
    system.addForce(link);
    link.enabled = false;
    system.eulerStep();
    EXPECT_THAT(a().force, VecEq(0, 0, 0));
    EXPECT_THAT(a().velocity, VecEq(-1, 0, 0));
    EXPECT_FALSE(a().linked);
    EXPECT_FALSE(b().linked);
}

// In a step the corrected velocity already moves the position.
TEST_F(Link, CorrectionTakesEffectInTheSameStep) {
    place({0.4, 0, 0}, {-1, 2, 0}, {0, 0, 0}, {});
    system.addForce(link);
    system.timeStep = 0.5;
    system.eulerStep();
    EXPECT_THAT(a().position, VecEq(0.4, 1, 0));
    EXPECT_THAT(a().velocity, VecNear(0.305, 2, 0, kTight));
    EXPECT_THAT(b().velocity, VecNear(-0.305, 0, 0, kTight));
}

}  // namespace
