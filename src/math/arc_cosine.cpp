#include "math/arc_cosine.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "math/double_double.h"

// The double-double steps need each operation rounded to double on its own;
// x87 arithmetic, with its wider intermediates, would break them.
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must round to double");

namespace {

// The arc sine on [0, 0.5] in 64 intervals of width 1/128, each with its
// Taylor series to the 15th power: the first eight coefficients as
// double-double, the others, whose terms stay below 2^-61 of the arc sine,
// as doubles. On interval 0 the series is taken about 0, so that the error
// stays relative near 0.
constexpr int kArcSineIntervals = 64;
constexpr int kDoubleDoubleTerms = 8;
constexpr int kDoubleTerms = 8;

struct ArcSineSeries {
    DoubleDouble leading[kDoubleDoubleTerms];
    double trailing[kDoubleTerms];
};

#include "math/arc_sine_table.inc"

constexpr DoubleDouble kHalfPi{0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr DoubleDouble kPi{0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};

// asin(y) for 0 <= y.hi <= 0.5.
DoubleDouble arcSine(DoubleDouble y) {
    const int i = std::min(static_cast<int>(y.hi * kArcSineIntervals * 2), kArcSineIntervals - 1);
    const double centre = i == 0 ? 0.0 : (2 * i + 1) / (kArcSineIntervals * 4.0);
    // y.hi and the centre are within 1/256 of each other, multiples of
    // y.hi's unit in the last place: their difference is exact.
    const DoubleDouble h = twoSum(y.hi - centre, y.lo);
    const ArcSineSeries& series = kArcSineSeries[i];

    double tail = series.trailing[kDoubleTerms - 1];
    for (int k = kDoubleTerms - 2; k >= 0; --k) {
        tail = series.trailing[k] + h.hi * tail;
    }
    DoubleDouble sum{tail, 0.0};
    for (int k = kDoubleDoubleTerms - 1; k >= 0; --k) {
        sum = series.leading[k] + h * sum;
    }
    return sum;
}

// sqrt(z) for z >= 0 as a double-double: the rounded root plus the exact
// remainder z - root^2 over its derivative 2 root.
DoubleDouble squareRoot(double z) {
    if (z == 0.0) {
        return {};
    }
    const double root = std::sqrt(z);  // correctly rounded under IEEE 754
    const DoubleDouble square = twoProduct(root, root);
    const double remainder = (z - square.hi) - square.lo;  // exact
    return fastTwoSum(root, remainder / (2.0 * root));
}

}  // namespace

double arcCosine(double x) {
    const double magnitude = std::fabs(x);
    if (!(magnitude <= 1.0)) {
        return std::isnan(x) ? x + x : std::numeric_limits<double>::quiet_NaN();
    }
    if (magnitude < 0.5) {
        // acos x = pi/2 - asin x, with asin x odd.
        const DoubleDouble arc = arcSine({magnitude, 0.0});
        return (kHalfPi + (x < 0.0 ? arc : -arc)).hi;
    }
    // acos x = 2 asin sqrt((1 - x) / 2) for x >= 0.5, and pi minus that at
    // -x for x <= -0.5. 1 - |x| is exact, and so is the halving.
    const DoubleDouble arc = arcSine(squareRoot((1.0 - magnitude) * 0.5));
    const DoubleDouble twice{2.0 * arc.hi, 2.0 * arc.lo};
    return x > 0.0 ? twice.hi : (kPi + -twice).hi;
}
