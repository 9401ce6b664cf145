#include "math/arc_cosine.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "arc_cosine_sweep.h"
#include "math/double_double.h"

namespace {

std::uint64_t bitsOf(double x) {
    return std::bit_cast<std::uint64_t>(x);
}

// Through a pointer, so the compiler cannot fold the library's results.
double (*volatile libraryArcCosine)(double) = std::acos;

DoubleDouble dividedBy(DoubleDouble a, double b) {
    const double q = a.hi / b;
    const DoubleDouble p = twoProduct(q, b);
    return fastTwoSum(q, ((a.hi - p.hi) - p.lo + a.lo) / b);
}

// 1 - cos m for m in [0, pi], from its Taylor series in m^2: relative error
// about 2^-100, near 0 as well. An independent judge for the arc cosine.
DoubleDouble oneMinusCosine(DoubleDouble m) {
    const DoubleDouble u = m * m;
    DoubleDouble t{1.0, 0.0};  // 1 - u/((2n-1) 2n) (1 - ...), innermost first
    for (int n = 25; n >= 2; --n) {
        t = DoubleDouble{1.0, 0.0} + -dividedBy(t * u, (2.0 * n - 1.0) * (2.0 * n));
    }
    return dividedBy(t * u, 2.0);
}

// Whether y is nearer to acos(x) than its neighbour other, decided by
// comparing x with the cosine of the midpoint m of the two: acos x < m exactly
// when 1 - x < 1 - cos m. Fails the test when the difference is too small to
// tell.
bool nearer(double x, double y, double other) {
    const DoubleDouble m{y, (other - y) / 2.0};  // both steps exact
    const DoubleDouble oneMinusX = twoSum(1.0, -x);
    const DoubleDouble difference = oneMinusX + -oneMinusCosine(m);
    if (!(std::fabs(difference.hi) > 0x1.0p-96 * oneMinusX.hi)) {
        ADD_FAILURE() << "cannot tell acos(" << std::hexfloat << x << ") between " << y << " and "
                      << other;
        return false;
    }
    return (difference.hi < 0.0) == (y < other);
}

// Every argument of the sweep gives the C library's bits, except where the
// library is not correctly rounded: there the result must be the library's
// neighbour and the one nearer to the exact value. And on a sample, the
// result is nearer than both its neighbours. (At -1 and 1 the cosine is too
// flat for the judge; the special values below hold them, and the NaNs'
// bits.) Any C library will do: on Windows the judge has more to decide.
TEST(ArcCosine, MatchesTheCLibraryWhereverItIsCorrectlyRounded) {
    long count = 0;
    long differing = 0;
    long judged = 0;
    arc_cosine_sweep::forEach([&](double x) {
        const double mine = arcCosine(x);
        const double library = libraryArcCosine(x);
        ++count;
        ASSERT_EQ(std::isnan(mine), std::isnan(library)) << std::hexfloat << x;
        if (std::isnan(mine)) {
            return;
        }
        if (bitsOf(mine) != bitsOf(library)) {
            ++differing;
            ASSERT_EQ(std::nextafter(library, mine), mine) << std::hexfloat << x;
            EXPECT_TRUE(nearer(x, mine, library))
                << std::hexfloat << x << ": " << mine << " against " << library;
        } else if (count % 13 == 0 && x > -1.0 && x < 1.0) {  // +-1: a flat cosine
            ++judged;
            EXPECT_TRUE(nearer(x, mine, std::nextafter(mine, 0.0)) &&
                        nearer(x, mine, std::nextafter(mine, 4.0)))
                << std::hexfloat << x << ": " << mine;
        }
    });
    EXPECT_GT(count, 5000000);
    RecordProperty("arguments", std::to_string(count));
    RecordProperty("differing from the C library", std::to_string(differing));
    RecordProperty("judged against the cosine series", std::to_string(judged));
    std::printf("%ld arguments, %ld differ from the C library, %ld more judged\n", count, differing,
                judged);
}

TEST(ArcCosine, SpecialValues) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct {
        std::uint64_t argument;
        std::uint64_t result;
    } cases[] = {
        {bitsOf(0.0), bitsOf(0x1.921fb54442d18p+0)},   // pi/2
        {bitsOf(-0.0), bitsOf(0x1.921fb54442d18p+0)},  // pi/2
        {0x0000000000000001ULL, bitsOf(0x1.921fb54442d18p+0)},
        {bitsOf(1.0), bitsOf(0.0)},                    // +0
        {bitsOf(-1.0), bitsOf(0x1.921fb54442d18p+1)},  // pi
        {bitsOf(0.5), bitsOf(0x1.0c152382d7366p+0)},   // pi/3
        {bitsOf(-0.5), bitsOf(0x1.0c152382d7366p+1)},  // 2 pi/3
        {bitsOf(std::nextafter(1.0, 0.0)), bitsOf(0x1.0p-26)},
        {bitsOf(std::nextafter(-1.0, 0.0)), bitsOf(0x1.921fb52442d18p+1)},
        // NaN in gives that NaN, quietened.
        {0x7ff8000000000000ULL, 0x7ff8000000000000ULL},
        {0xfff8000000000000ULL, 0xfff8000000000000ULL},
        {0x7ff8000000012345ULL, 0x7ff8000000012345ULL},
        {0x7ff0000000000001ULL, 0x7ff8000000000001ULL},
        // Outside [-1, 1]: the positive quiet NaN.
        {bitsOf(std::nextafter(1.0, 2.0)), 0x7ff8000000000000ULL},
        {bitsOf(-2.0), 0x7ff8000000000000ULL},
        {bitsOf(kInf), 0x7ff8000000000000ULL},
        {bitsOf(-kInf), 0x7ff8000000000000ULL},
    };
    for (const auto& c : cases) {
        const double x = std::bit_cast<double>(c.argument);
        EXPECT_EQ(bitsOf(arcCosine(x)), c.result) << std::hexfloat << x;
#ifdef __GLIBC__
        // The table holds glibc's bits; Wine's msvcrt, for one, gives -NaN
        // outside [-1, 1].
        EXPECT_EQ(bitsOf(libraryArcCosine(x)), c.result) << "C library, " << std::hexfloat << x;
#endif
    }
}

}  // namespace
