#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "force_paths.h"
#include "math/arc_cosine.h"
#include "math/vec_matchers.h"
#include "particles/angle_force.h"
#include "particles/particle_system.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDamping = 0.25;
constexpr double kStiffness = 0.6;
constexpr double kTolerance = 0.001;

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// One triangle of three particles at the given corners.
struct Triangle {
    void triangle(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 v0 = {}, Vec3 v1 = {}, Vec3 v2 = {}) {
        system.addParticle(p0, v0, 1.0, 0, 0.0, 0.9);
        system.addParticle(p1, v1, 1.0, 0, 0.0, 0.9);
        system.addParticle(p2, v2, 1.0, 0, 0.0, 0.9);
    }
    // Applies, once, an angle force over the three corners.
    void apply(ForcePath path, Vec3 restAngles, double tolerance = kTolerance) {
        AngleForce angle(system, kDamping, kStiffness, restAngles, tolerance);
        for (int i = 0; i < 3; ++i) {
            angle.addParticle(corner(i));
        }
        applyBy(path, angle);
    }
    Particle& corner(int i) { return *system.particles[i]; }

    ParticleSystem system{0.0};
};

// Every test goes both ways: through apply() and through the force pass.
class Angle : public testing::TestWithParam<ForcePath>, protected Triangle {
  protected:
    void apply(Vec3 restAngles, double tolerance = kTolerance) {
        Triangle::apply(GetParam(), restAngles, tolerance);
    }
};

INSTANTIATE_TEST_SUITE_P(Paths, Angle, testing::ValuesIn(kForcePaths),
                         [](const testing::TestParamInfo<ForcePath>& info) {
                             return std::string(nameOf(info.param));
                         });

// Right isosceles triangle: angles pi/2, pi/4, pi/4.
const Vec3 kP0(0, 0, 0), kP1(2, 0, 0), kP2(0, 2, 0);

TEST_P(Angle, RightCornerWiderThanRestIsNarrowed) {
    triangle(kP0, kP1, kP2);
    system.addParticle({5, 5, 5}, {}, 1.0, 0, 0.0, 0.9);  // beyond the three corners
    AngleForce angle(system, kDamping, kStiffness, {1.5, kPi / 4, kPi / 4}, kTolerance);
    for (Particle* p : system.particles) {
        angle.addParticle(*p);
    }
    applyBy(GetParam(), angle);

    // theta = pi/2, s = -0.6 * (pi/2 - 1.5), away from the midpoint (1, 1, 0).
    const double f = -kStiffness * (kPi / 2 - 1.5) / std::sqrt(2.0);
    EXPECT_THAT(corner(0).force, VecNear(f, f, 0.0, 1e-16));
    EXPECT_NEAR(corner(0).force.x, -0.0300363, 1e-7);
    EXPECT_THAT(corner(1).force, VecEq(0, 0, 0));
    EXPECT_THAT(corner(2).force, VecEq(0, 0, 0));
    EXPECT_THAT(system.particles[3]->force, VecEq(0, 0, 0));
    for (int i = 0; i < 3; ++i) {
        EXPECT_THAT(corner(i).velocity, VecEq(0, 0, 0));
    }
    EXPECT_THAT(corner(0).position, SameVec(kP0));
    EXPECT_THAT(corner(1).position, SameVec(kP1));
    EXPECT_THAT(corner(2).position, SameVec(kP2));
}

// Too wide pushes away from the opposite midpoint, too narrow pulls toward it.
TEST_P(Angle, SignFollowsTheAngleError) {
    const struct {
        double rest;
        double sign;
    } cases[] = {{1.5, -1.0}, {1.7, 1.0}};
    for (const auto& c : cases) {
        ParticleSystem s(0.0);
        for (const Vec3& p : {kP0, kP1, kP2}) {
            s.addParticle(p, {}, 1.0, 0, 0.0, 0.9);
        }
        AngleForce angle(s, kDamping, kStiffness, {c.rest, kPi / 4, kPi / 4}, kTolerance);
        for (Particle* p : s.particles) {
            angle.addParticle(*p);
        }
        applyBy(GetParam(), angle);
        const double f = -kStiffness * (kPi / 2 - c.rest) / std::sqrt(2.0);
        EXPECT_GT(c.sign * s.particles[0]->force.x, 0.0) << "rest " << c.rest;
        EXPECT_THAT(s.particles[0]->force, VecNear(f, f, 0.0, 1e-15)) << "rest " << c.rest;
    }
}

// Edge stretching rates: corner 0's edges e1 = (2, 0, 0) and e2 = (0, 2, 0)
// lengthen at dot(e1, v1 - v0) + dot(e2, v2 - v0) = 4 + 6, adding to the push
// away from the midpoint. Corners 1 and 2 stay in their dead zones.
TEST_P(Angle, DampingUsesEachEdgeWithItsOwnVelocity) {
    triangle(kP0, kP1, kP2, {-1, 0, 0}, {1, 0, 0}, {0, 3, 0});
    apply({1.5, kPi / 4, kPi / 4});
    const double s = -(kDamping * (4.0 + 6.0) + kStiffness * (kPi / 2 - 1.5));
    const double f = s / std::sqrt(2.0);
    EXPECT_THAT(corner(0).force, VecNear(f, f, 0.0, 1e-15));
    EXPECT_THAT(corner(1).force, VecEq(0, 0, 0));
    EXPECT_THAT(corner(2).force, VecEq(0, 0, 0));
    EXPECT_THAT(corner(2).velocity, VecEq(0, 3, 0));
}

// At rest angles nothing acts, whatever the motion, also for a moved and
// turned copy of the triangle.
TEST_P(Angle, RestShapeGetsNoForceWhateverItsVelocities) {
    const double c = std::cos(0.3), s = std::sin(0.3);
    const Vec3 offset(10, -3, 7);
    auto turned = [&](Vec3 p) { return Vec3(c * p.x - s * p.y, s * p.x + c * p.y, p.z) + offset; };
    triangle(turned(kP0), turned(kP1), turned(kP2), {40, -3, 2}, {-7, 9, 1}, {0, 0, -50});
    apply({kPi / 2, kPi / 4, kPi / 4});
    for (int i = 0; i < 3; ++i) {
        EXPECT_THAT(corner(i).force, VecEq(0, 0, 0)) << "corner " << i;
    }
}

// pi/2 and its neighbours a quarter away are exact in doubles, so theta sits
// exactly on the bound. One ulp of rest angle further, the full error acts.
TEST_P(Angle, DeadZoneBoundsAreIncluded) {
    triangle(kP0, kP1, kP2);
    const double theta = arcCosine(0.0);
    const double tolerance = 0.25;
    const double restBelow = theta - tolerance;  // theta = rest + tolerance
    const double restAbove = theta + tolerance;  // theta = rest - tolerance
    ASSERT_EQ(restBelow + tolerance, theta);
    ASSERT_EQ(restAbove - tolerance, theta);
    const struct {
        double rest;
        bool acts;
    } cases[] = {{restBelow, false},
                 {restAbove, false},
                 {std::nextafter(restBelow, 0.0), true},
                 {std::nextafter(restAbove, 4.0), true}};
    for (const auto& c : cases) {
        corner(0).force = {};
        apply({c.rest, kPi / 4, kPi / 4}, tolerance);
        const double expected = c.acts ? -kStiffness * (theta - c.rest) / std::sqrt(2.0) : 0.0;
        EXPECT_NEAR(corner(0).force.x, expected, 1e-15) << "rest " << c.rest;
        if (c.acts) {
            EXPECT_NEAR(std::abs(corner(0).force.x), kStiffness * tolerance / std::sqrt(2.0),
                        1e-12);
        }
    }
}

// Around both bounds of a narrow dead zone, a corner acts exactly when the
// angle measured by the plain rule (arc cosine of the clamped cosine, folded)
// lies outside the zone: no shortcut may decide otherwise.
TEST_P(Angle, DecisionNearTheBoundsFollowsTheMeasuredAngle) {
    const double rest = 1.0471975512;
    // Fine steps across each bound, and a few angles well inside and beyond.
    std::vector<double> angles = {rest, rest - 3 * kTolerance, rest + 3 * kTolerance};
    for (double bound : {rest - kTolerance, rest + kTolerance}) {
        for (int j = -32; j <= 32; ++j) {
            angles.push_back(bound + kTolerance * j / 256.0);
        }
    }
    for (double wanted : angles) {
        ParticleSystem local(0.0);
        const Vec3 far(1.3 * std::cos(wanted), 1.3 * std::sin(wanted), 0.0);
        local.addParticle({0, 0, 0}, {}, 1.0, 0, 0.0, 0.9);
        local.addParticle({1, 0, 0}, {}, 1.0, 0, 0.0, 0.9);
        local.addParticle(far, {}, 1.0, 0, 0.0, 0.9);
        AngleForce angle(local, kDamping, kStiffness, {rest, 10.0, 10.0}, kTolerance);
        for (Particle* p : local.particles) {
            angle.addParticle(*p);
        }
        applyBy(GetParam(), angle);

        const Vec3 e1(1, 0, 0);
        const double measured = foldAngle(
            arcCosine(std::clamp(dot(e1, far) / (far.length() * e1.length()), -1.0, 1.0)));
        const bool inside = rest - kTolerance <= measured && measured <= rest + kTolerance;
        EXPECT_EQ(local.particles[0]->force.lengthSquared() == 0.0, inside) << "angle " << wanted;
    }
}

// The dead zones follow the fields as they are when apply runs.
TEST_P(Angle, ChangedRestAnglesAndToleranceTakeEffect) {
    triangle(kP0, kP1, kP2);
    AngleForce angle(system, kDamping, kStiffness, {kPi / 2, kPi / 4, kPi / 4}, kTolerance);
    for (int i = 0; i < 3; ++i) {
        angle.addParticle(corner(i));
    }
    applyBy(GetParam(), angle);
    EXPECT_THAT(corner(0).force, VecEq(0, 0, 0));

    angle.restAngles = {1.5, kPi / 4, kPi / 4};
    applyBy(GetParam(), angle);
    EXPECT_NEAR(corner(0).force.x, -0.0300363, 1e-7);

    corner(0).force = {};
    angle.tolerance = 0.1;  // 1.5 + 0.1 takes pi/2 back into the zone
    applyBy(GetParam(), angle);
    EXPECT_THAT(corner(0).force, VecEq(0, 0, 0));
}

// acos gives exactly pi here, folded to 6.283184 - pi; the direction is -x.
TEST_P(Angle, StraightCornerIsFolded) {
    triangle({0, 0, 0}, {1, 0, 0}, {-3, 0, 0});
    apply({1.0, 0.0, 0.0});
    const double folded = 6.283184 - kPi;
    EXPECT_NEAR(folded, 3.1415913464, 1e-10);
    const double s = -(kDamping * 0.0 + kStiffness * (folded - 1.0));
    EXPECT_THAT(corner(0).force, VecEq(-s, 0, 0));
    EXPECT_THAT(corner(1).force, VecEq(0, 0, 0));
    EXPECT_THAT(corner(2).force, VecEq(0, 0, 0));
}

// A nearly straight triangle whose cosines round past -1 (corner 0) and +1
// (corner 2): clamped, they give the angles pi (folded) and 0, not NaN.
TEST_P(Angle, CosineRoundedOutOfRangeIsClamped) {
    const Vec3 u(0.7, 0.35, 0.2);
    const Vec3 p2(-3.0 * u.x, -3.0 * u.y, -3.0 * u.z);
    triangle({0, 0, 0}, u, p2);
    auto rawCosine = [](Vec3 e1, Vec3 e2) { return dot(e1, e2) / (e2.length() * e1.length()); };
    ASSERT_LT(rawCosine(u, p2), -1.0);
    ASSERT_GT(rawCosine(-p2, u - p2), 1.0);

    apply({1.0, 0.0, 0.0});
    // s = -0.6 * (folded - 1); the direction toward the midpoint is -u / |u|.
    const double magnitude = kStiffness * (6.283184 - kPi - 1.0) / u.length();
    EXPECT_THAT(corner(0).force, VecNear(magnitude * u.x, magnitude * u.y, magnitude * u.z, 1e-12));
    EXPECT_THAT(corner(1).force, VecEq(0, 0, 0));
    EXPECT_THAT(corner(2).force, VecEq(0, 0, 0));
}

struct DegenerateCase {
    const char* name;
    Vec3 p0, p1, p2;
    bool silent[3];  // corners that must contribute nothing
};
void PrintTo(const DegenerateCase& c, std::ostream* os) {
    *os << c.name;
}

class AngleDegenerate : public testing::TestWithParam<std::tuple<DegenerateCase, ForcePath>>,
                        protected Triangle {};

// Rest angles far from anything so that every corner that can act does.
TEST_P(AngleDegenerate, ContributesNothingAndNoNaN) {
    const auto& [c, path] = GetParam();
    triangle(c.p0, c.p1, c.p2, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    apply(path, {1.0, 1.0, 1.0});
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(finite(corner(i).force)) << "corner " << i;
        if (c.silent[i]) {
            EXPECT_THAT(corner(i).force, VecEq(0, 0, 0)) << "corner " << i;
        } else {
            EXPECT_GT(corner(i).force.lengthSquared(), 0.0) << "corner " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AngleDegenerate,
    testing::Combine(
        testing::Values(
            // Corners 0 and 1 coincide: both have a zero-length edge; corner 2 sees
            // two equal edges (angle 0) and still acts.
            DegenerateCase{
                "TwoCornersCoincide", {1, 2, 3}, {1, 2, 3}, {4, 2, 3}, {true, true, false}},
            DegenerateCase{
                "AllCornersCoincide", {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {true, true, true}},
            // Corner 0 is the midpoint of its opposite edge: no direction.
            DegenerateCase{"CornerOnOppositeMidpoint",
                           {0, 0, 0},
                           {1, 0, 0},
                           {-1, 0, 0},
                           {true, false, false}}),
        testing::ValuesIn(kForcePaths)),
    [](const testing::TestParamInfo<std::tuple<DegenerateCase, ForcePath>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + nameOf(std::get<1>(info.param));
    });

}  // namespace
