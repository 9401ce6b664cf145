/*
 * Checks Vec3 and Vec4 with exact comparisons, so a change in rounding or in the order of
 * operations can fail a test even when the result is nearly right. Vec3 results mostly go through
 * the matchers, which read only x, y and z; Vec4 results go through expectVec4 so that w is
 * compared too. The tests build their own vectors and share just the constant kInf, so they can
 * run in any order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "math/vec3.h"
#include "math/vec4.h"
#include "vec_matchers.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Vec3, DefaultIsZeroAndComponentsKeepTheirOrder) {
    EXPECT_THAT(Vec3(), VecEq(0.0, 0.0, 0.0));
    Vec3 v(1.5, -2.5, 3.5);
    EXPECT_EQ(v[0], 1.5);
    EXPECT_EQ(v[1], -2.5);
    EXPECT_EQ(v[2], 3.5);
    v[1] = 7.0;  // element access is a modifiable reference
    EXPECT_THAT(v, VecEq(1.5, 7.0, 3.5));
    const Vec3 c = v;
    EXPECT_EQ(c[2], 3.5);
}

TEST(Vec3, ArithmeticIsComponentWiseAndLeavesOperandsAlone) {
    const Vec3 a(1, 2, 3);
    const Vec3 b(0.5, -4, 8);
    EXPECT_THAT(a + b, VecEq(1.5, -2.0, 11.0));
    EXPECT_THAT(a - b, VecEq(0.5, 6.0, -5.0));
    EXPECT_THAT(-a, VecEq(-1.0, -2.0, -3.0));
    EXPECT_THAT(a * 2.0, VecEq(2.0, 4.0, 6.0));
    EXPECT_THAT(2.0 * a, VecEq(2.0, 4.0, 6.0));
    EXPECT_THAT(b / 4.0, VecEq(0.125, -1.0, 2.0));
    EXPECT_THAT(a, VecEq(1.0, 2.0, 3.0));
    EXPECT_THAT(b, VecEq(0.5, -4.0, 8.0));
}

TEST(Vec3, CompoundOperatorsChangeAndReturnTheLeftOperand) {
    Vec3 v(1, 2, 3);
    // Comparing addresses proves that the operator hands back v itself, so chained assignments
    // keep acting on the same vector.
    EXPECT_EQ(&(v += Vec3(1, 1, 1)), &v);
    EXPECT_THAT(v, VecEq(2.0, 3.0, 4.0));
    EXPECT_EQ(&(v -= Vec3(0.5, 1, 5)), &v);
    EXPECT_THAT(v, VecEq(1.5, 2.0, -1.0));
    EXPECT_EQ(&(v /= 2.0), &v);
    EXPECT_THAT(v, VecEq(0.75, 1.0, -0.5));
}

TEST(Vec3, ScalarProductIsTheSameOnEitherSide) {
    // Factors and components that are mostly inexact in binary make a different rounding on either
    // side visible. With s = 0 the negative y gives -0, which SameVec accepts as equal to 0.
    const double scalars[] = {0.1, -3.7, 1e-300, 1e300, 0.0};
    const Vec3 v(0.3, -1.0 / 3.0, 123.456);
    for (double s : scalars) {
        EXPECT_THAT(s * v, SameVec(v * s)) << "s = " << s;
    }
}

TEST(Vec3, LengthOfThreeZeroFour) {
    const Vec3 v(3, 0, 4);
    EXPECT_EQ(v.lengthSquared(), 25.0);
    EXPECT_EQ(v.length(), 5.0);
    // Exact only if each component is divided by the length: 3 / 5 rounds to the double 0.6,
    // whereas 3 * (1 / 5) gives 0.6000000000000001.
    EXPECT_THAT(v.normalized(), VecEq(0.6, 0.0, 0.8));
    EXPECT_THAT(v, VecEq(3.0, 0.0, 4.0));
}

// Sums run x, then y, then z; any other grouping rounds differently here.
TEST(Vec3, SumsRunInComponentOrder) {
    // (1 + 1e16) - 1e16 is 0, while 1 + (1e16 - 1e16) would be 1.
    EXPECT_EQ(dot(Vec3(1, 1e16, -1e16), Vec3(1, 1, 1)), 0.0);
    // (1 + 1) + 1e16 keeps the 2; adding 1 to 1e16 first would lose it.
    EXPECT_EQ(Vec3(1, 1, 1e8).lengthSquared(), 1e16 + 2.0);
    // Doubles just above 1e16 are 2 apart, so each 1 added alone is a tie that rounds back to
    // 1e16.
    EXPECT_EQ(Vec3(1e8, 1, 1).lengthSquared(), 1e16);
}

TEST(Vec3, DivisionByZeroFollowsIeee) {
    Vec3 v(1, -1, 0);
    const Vec3 quotient = v / 0.0;
    v /= 0.0;
    for (const Vec3& r : {v, quotient}) {
        EXPECT_EQ(r.x, kInf);
        EXPECT_EQ(r.y, -kInf);
        EXPECT_TRUE(std::isnan(r.z));
    }
    // The zero vector has length 0, so each component becomes 0 / 0; callers that may hold one
    // must test the length first.
    const Vec3 n = Vec3().normalized();
    EXPECT_TRUE(std::isnan(n.x) && std::isnan(n.y) && std::isnan(n.z));
}

TEST(Vec3, SwapExchangesEveryComponent) {
    Vec3 a(1, 2, 3);
    Vec3 b(-4, -5, -6);
    swap(a, b);
    EXPECT_THAT(a, VecEq(-4.0, -5.0, -6.0));
    EXPECT_THAT(b, VecEq(1.0, 2.0, 3.0));
    swap(a, a);
    EXPECT_THAT(a, VecEq(-4.0, -5.0, -6.0));
}

// Reads by index, which also ties v[0] to v[3] to the constructor's argument order. Failures are
// reported at these lines, not at the caller's.
void expectVec4(const Vec4& v, double x, double y, double z, double w) {
    EXPECT_EQ(v[0], x);
    EXPECT_EQ(v[1], y);
    EXPECT_EQ(v[2], z);
    EXPECT_EQ(v[3], w);
}

TEST(Vec4, DefaultIsZeroAndComponentsKeepTheirOrder) {
    expectVec4(Vec4(), 0.0, 0.0, 0.0, 0.0);
    Vec4 v(1, 2, 3, 4);
    expectVec4(v, 1, 2, 3, 4);
    // Written by index and read by name: element 3 and w must be the same storage.
    v[3] = -1.0;
    EXPECT_EQ(v.w, -1.0);
}

TEST(Vec4, RowOperationsTouchAllFourComponents) {
    Vec4 v(1, 2, 3, 4);
    EXPECT_EQ(&(v -= Vec4(0.5, 0.5, 0.5, 0.5)), &v);
    expectVec4(v, 0.5, 1.5, 2.5, 3.5);
    EXPECT_EQ(&(v /= 0.5), &v);
    expectVec4(v, 1, 3, 5, 7);
    expectVec4(v * 2.0, 2, 6, 10, 14);
    expectVec4(2.0 * v, 2, 6, 10, 14);

    Vec4 z(1, -1, 0, 2);
    z /= 0.0;
    EXPECT_EQ(z.x, kInf);
    EXPECT_EQ(z.y, -kInf);
    EXPECT_TRUE(std::isnan(z.z));
    EXPECT_EQ(z.w, kInf);
}

TEST(Vec4, SwapExchangesEveryComponent) {
    Vec4 a(1, 2, 3, 4);
    Vec4 b(5, 6, 7, 8);
    swap(a, b);
    expectVec4(a, 5, 6, 7, 8);
    expectVec4(b, 1, 2, 3, 4);
    // Swapping a vector with itself must not lose its values.
    swap(b, b);
    expectVec4(b, 1, 2, 3, 4);
}

}  // namespace
