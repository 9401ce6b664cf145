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
constexpr int kQuickDoubleTerms = 2;  // the quick evaluation's: powers 8 and 9

struct ArcSineSeries {
    DoubleDouble leading[kDoubleDoubleTerms];
    double trailing[kDoubleTerms];
};

#include "math/arc_sine_table.inc"

constexpr DoubleDouble kHalfPi{0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr DoubleDouble kPi{0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};

struct Reduced {
    const ArcSineSeries& series;
    DoubleDouble h;  // y minus the centre of its interval
};

Reduced reduce(DoubleDouble y) {
    const int i = std::min(static_cast<int>(y.hi * kArcSineIntervals * 2), kArcSineIntervals - 1);
    const double centre = i == 0 ? 0.0 : (2 * i + 1) / (kArcSineIntervals * 4.0);
    // y.hi and the centre are within 1/256 of each other, multiples of
    // y.hi's unit in the last place: their difference is exact.
    return {kArcSineSeries[i], twoSum(y.hi - centre, y.lo)};
}

// asin(y) for 0 <= y.hi <= 0.5, within 2^-103 of itself.
DoubleDouble accurateArcSine(DoubleDouble y) {
    const auto [series, h] = reduce(y);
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

// asin(y) for 0 <= y.hi <= 0.5, within 2^-66 of itself: the same series to
// the 9th power (the terms beyond stay below 2^-75 of the arc sine) with only
// the constant and linear terms in double-double. The higher terms are at
// most 2^-16.2 of the arc sine and carry a relative error of at most 2^-50.5
// from their double arithmetic.
DoubleDouble quickArcSine(DoubleDouble y) {
    const auto [series, h] = reduce(y);
    double rest = series.trailing[kQuickDoubleTerms - 1];
    for (int k = kQuickDoubleTerms - 2; k >= 0; --k) {
        rest = series.trailing[k] + h.hi * rest;
    }
    for (int k = kDoubleDoubleTerms - 1; k >= 2; --k) {
        rest = series.leading[k].hi + h.hi * rest;
    }
    const DoubleDouble slope = series.leading[1];
    DoubleDouble linear = twoProduct(slope.hi, h.hi);
    linear.lo += slope.hi * h.lo + slope.lo * h.hi + h.hi * (h.hi * rest);
    return series.leading[0] + linear;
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

// acos x for x in [-1, 1] from an arc sine on [0, 0.5].
template <DoubleDouble (*ArcSine)(DoubleDouble)>
DoubleDouble arcCosineWith(double x) {
    const double magnitude = std::fabs(x);
    if (magnitude < 0.5) {
        // acos x = pi/2 - asin x, with asin x odd.
        const DoubleDouble arc = ArcSine({magnitude, 0.0});
        return kHalfPi + (x < 0.0 ? arc : -arc);
    }
    // acos x = 2 asin sqrt((1 - x) / 2) for x >= 0.5, and pi minus that at
    // -x for x <= -0.5. 1 - |x| is exact, and so is the halving.
    const DoubleDouble arc = ArcSine(squareRoot((1.0 - magnitude) * 0.5));
    const DoubleDouble twice{2.0 * arc.hi, 2.0 * arc.lo};
    return x > 0.0 ? twice : kPi + -twice;
}

}  // namespace

double arcCosine(double x) {
    if (!(std::fabs(x) <= 1.0)) {
        return std::isnan(x) ? x + x : std::numeric_limits<double>::quiet_NaN();
    }
    // Ziv's rounding test: when the quick value's error bound (2^-63, with a
    // margin of 8) cannot reach a point half way between two doubles, its
    // rounding is the exact value's; otherwise (about one argument in 700)
    // the accurate value decides.
    const DoubleDouble quick = arcCosineWith<quickArcSine>(x);
    const double bound = 0x1.0p-63 * quick.hi;
    const double above = quick.hi + (quick.lo + bound);
    const double below = quick.hi + (quick.lo - bound);
    if (above == below) {
        return above;
    }
    return arcCosineWith<accurateArcSine>(x).hi;
}
