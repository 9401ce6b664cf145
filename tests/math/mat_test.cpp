#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "math/mat3.h"
#include "math/mat4.h"
#include "math/singular_matrix.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

template <typename M>
constexpr int sizeOf() {
    return sizeof(M{}.row) / sizeof(M{}.row[0]);
}

// Element-wise equality; the message names the first element that differs.
template <typename M>
testing::AssertionResult sameElements(const M& actual, const M& expected) {
    for (int i = 0; i < sizeOf<M>(); ++i) {
        for (int j = 0; j < sizeOf<M>(); ++j) {
            if (!(actual.row[i][j] == expected.row[i][j])) {
                return testing::AssertionFailure()
                       << "element (" << i << ", " << j << ") is " << actual.row[i][j]
                       << ", expected " << expected.row[i][j];
            }
        }
    }
    return testing::AssertionSuccess();
}

// Bit-wise equality, so that NaN elements count as unchanged.
template <typename M>
bool sameBits(const M& a, const M& b) {
    for (int i = 0; i < sizeOf<M>(); ++i) {
        for (int j = 0; j < sizeOf<M>(); ++j) {
            if (std::bit_cast<std::uint64_t>(a.row[i][j]) !=
                std::bit_cast<std::uint64_t>(b.row[i][j])) {
                return false;
            }
        }
    }
    return true;
}

Mat3 mat3(Vec3 r0, Vec3 r1, Vec3 r2) {
    Mat3 m;
    m.row[0] = r0;
    m.row[1] = r1;
    m.row[2] = r2;
    return m;
}

TEST(Matrix, DefaultIsIdentityAndRowsAreStoredInOrder) {
    const Mat3 i3;
    const Mat4 i4;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const double expected = i == j ? 1.0 : 0.0;
            EXPECT_EQ(i4.row[i][j], expected);
            if (i < 3 && j < 3) {
                EXPECT_EQ(i3.row[i][j], expected);
            }
        }
    }
    const Mat4 m({1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16});
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(m.row[i][j], 4 * i + j + 1);
        }
    }
}

TEST(Matrix, IdentityInvertsToIdentity) {
    EXPECT_TRUE(sameElements(Mat3().inverse(), Mat3()));
    EXPECT_TRUE(sameElements(Mat4().inverse(), Mat4()));
}

TEST(Mat4, PermutationInvertsThroughRowExchange) {
    const Mat4 m({0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1});
    EXPECT_TRUE(sameElements(m.inverse(), m));
}

TEST(Mat4, DiagonalInvertsExactly) {
    const Mat4 m({2, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 8, 0}, {0, 0, 0, 0.5});
    const Mat4 expected({0.5, 0, 0, 0}, {0, 0.25, 0, 0}, {0, 0, 0.125, 0}, {0, 0, 0, 2});
    EXPECT_TRUE(sameElements(m.inverse(), expected));
}

// A zero top-left element and a three-way tie in column 0: only the pivot rule
// of the elimination (largest magnitude, earliest row on ties) reaches this
// exact inverse; taking the first non-zero row or the last of the tied rows
// rounds on the way.
TEST(Mat4, GeneralInverseIsExactWithPartialPivoting) {
    const Mat4 m({0, -3, 0, -1}, {2, -1, -3, -3}, {2, 3, 1, -3}, {-2, 3, 1, -1});
    const Mat4 copy = m;
    const Mat4 expected(
        {-0.125, -3.0 / 64, 13.0 / 64, -11.0 / 32}, {-0.25, 1.0 / 32, 1.0 / 32, 1.0 / 16},
        {0.25, -9.0 / 32, 7.0 / 32, -1.0 / 16}, {-0.25, -3.0 / 32, -3.0 / 32, -3.0 / 16});
    EXPECT_TRUE(sameElements(m.inverse(), expected));
    EXPECT_TRUE(sameBits(m, copy));
}

// Each matrix has an exactly representable inverse that elimination reaches
// without rounding only when it picks the intended pivot in column 0; the
// named wrong rule would give results a few ulps off.
struct PivotCase {
    const char* name;
    Mat3 m;
    Mat3 inverse;
};
void PrintTo(const PivotCase& c, std::ostream* os) {
    *os << c.name;
}

class Mat3Pivot : public testing::TestWithParam<PivotCase> {};

TEST_P(Mat3Pivot, PicksTheIntendedRow) {
    const PivotCase& c = GetParam();
    const Mat3 copy = c.m;
    EXPECT_TRUE(sameElements(c.m.inverse(), c.inverse));
    EXPECT_TRUE(sameBits(c.m, copy));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Mat3Pivot,
    testing::Values(
        // |2| = |-2| in rows 0 and 2: row 0 stays; the later row would round.
        PivotCase{"TieKeepsEarliestRow", mat3({2, 2, 2}, {1, -3, 3}, {-2, 0, -4}),
                  mat3({1.5, 1, 1.5}, {-0.25, -0.5, -0.5}, {-0.75, -0.5, -1})},
        // 4 beats 1 although 1 is non-zero and comes first.
        PivotCase{"StrictlyLargerWins", mat3({1, 3, 2}, {4, 0, 4}, {-1, 4, 3}),
                  mat3({0.5, 1.0 / 32, -0.375}, {0.5, -5.0 / 32, -0.125}, {-0.5, 7.0 / 32, 0.375})},
        // -5 beats 3: magnitudes are compared, not signed values.
        PivotCase{"NegativeOfLargerMagnitudeWins", mat3({3, -4, 4}, {-5, 0, -3}, {1, 4, 0}),
                  mat3({-0.375, -0.5, -0.375}, {3.0 / 32, 0.125, 11.0 / 32}, {0.625, 0.5, 0.625})},
        // A signed comparison would keep the zero and call this singular.
        PivotCase{"NegativeBeatsZero", mat3({0, 1, 0}, {-5, 0, 0}, {0, 0, 1}),
                  mat3({0, -0.2, 0}, {1, 0, 0}, {0, 0, 1})},
        // Not singular, only close: huge elements, exact here, and no exception.
        PivotCase{"NearlySingularIsNotReported", mat3({1, 1, 0}, {1, 1 + 0x1p-52, 0}, {0, 0, 1}),
                  mat3({0x1p52 + 1, -0x1p52, 0}, {-0x1p52, 0x1p52, 0}, {0, 0, 1})}),
    [](const testing::TestParamInfo<PivotCase>& info) { return std::string(info.param.name); });

struct SingularCase {
    const char* name;
    Mat4 m;
};
void PrintTo(const SingularCase& c, std::ostream* os) {
    *os << c.name;
}

class Mat4Singular : public testing::TestWithParam<SingularCase> {};

TEST_P(Mat4Singular, ThrowsAndLeavesTheMatrixUntouched) {
    const SingularCase& c = GetParam();
    const Mat4 copy = c.m;
    EXPECT_THROW(c.m.inverse(), SingularMatrix);
    EXPECT_TRUE(sameBits(c.m, copy));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Mat4Singular,
    testing::Values(SingularCase{"FirstColumnZero",
                                 Mat4({0, 1, 2, 3}, {0, 4, 5, 6}, {0, 7, 8, 9}, {0, 1, 0, 1})},
                    // Elimination leaves an exact zero pivot only in the last column.
                    SingularCase{"ZeroPivotInLastColumn",
                                 Mat4({1, 2, 3, 4}, {1, 2, 3, 4}, {0, 1, 0, 0}, {0, 0, 1, 0})},
                    // NaN never wins a magnitude comparison, so it stays the pivot.
                    SingularCase{"NaNPivot",
                                 Mat4({kNaN, 0, 0, 0}, {1, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1})},
                    // inf - inf in column 1 leaves a NaN pivot there.
                    SingularCase{"NaNPivotFromElimination", Mat4({1, kInf, 0, 0}, {1, kInf, 0, 0},
                                                                 {0, 0, 1, 0}, {0, 0, 0, 1})}),
    [](const testing::TestParamInfo<SingularCase>& info) { return std::string(info.param.name); });

TEST(Mat3, SingularThrows) {
    const Mat3 m = mat3({1, 2, 3}, {2, 4, 6}, {0, 0, 1});
    const Mat3 copy = m;
    EXPECT_THROW(m.inverse(), SingularMatrix);
    EXPECT_TRUE(sameBits(m, copy));
}

}  // namespace
