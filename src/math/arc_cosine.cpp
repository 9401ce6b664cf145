#include "math/arc_cosine.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "math/double_double.h"

// The double-double steps need each operation rounded to double on its own;
// x87 arithmetic, with its wider intermediates, would break them.
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must round to double");

namespace {

// The accurate evaluation's arc sine on [0, 0.5] in 64 intervals of width 1/128, each with its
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

// The quick evaluation's tables. For |x| < 0.75, acos(c + h) in Taylor series
// about every multiple c of 1/512, to the 7th power: no square root where a
// frame's corner angles lie (cosines up to 0.75 are angles down to 41
// degrees). For |x| >= 0.75, acos(1 - z) = sqrt(2 z) F(z), and F, analytic up
// to z = 2, in Taylor series about every multiple d of 1/1024 in [0, 0.25],
// to the 5th power.
constexpr double kCentralLimit = 0.75;
constexpr int kCentralRows = 769;  // c = -3/4 to 3/4
constexpr int kCentralHigher = 6;  // the coefficients of h^2 to h^7
constexpr int kFoldRows = 257;     // d = 0 to 1/4
constexpr int kFoldHigher = 5;     // the coefficients of g to g^5

struct CentralSeries {
    double value;  // acos(c) = value + valueLow
    double valueLow;
    double slopeHead;  // the slope, 26 bits: its product with 27 bits is exact
    double slopeTail;  // the slope = slopeHead + slopeTail within 2^-79
    double higher[kCentralHigher];
};

struct alignas(64) FoldSeries {  // a row to a cache line
    double valueHead;            // F(d) = valueHead + valueRest within 2^-79,
    double valueRest;            // the head 26 bits
    double higher[kFoldHigher];
};

#include "math/quick_arc_cosine_table.inc"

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

// Adding these to a number of at most 3/4 rounds it to a multiple of 2^-9,
// 2^-37 and 2^-10 respectively: 1.5 times the power of two whose unit in the
// last place that is. The sum's low bits then count the multiples.
constexpr double kCentralGrid = 0x1.8p43;
constexpr double kSlopeGrid = 0x1.8p15;
constexpr double kFoldGrid = 0x1.8p42;

// The multiple of the grid's unit that x rounded to in x + grid.
std::int64_t gridSteps(double sum, double grid) {
    return std::bit_cast<std::int64_t>(sum) - std::bit_cast<std::int64_t>(grid);
}

// acos x for |x| < 0.75, within 2^-68.8 of itself (scripts/arc_sine_table.py
// adds the bound up): acos(c) + slope h exactly but for 2^-86, the higher
// terms in double. c is x rounded to a multiple of
// 1/512, so h = x - c is exact and |h| <= 2^-10; hHead, x rounded to a
// multiple of 2^-37, less c, has at most 27 bits, so slopeHead hHead is exact.
DoubleDouble centralArcCosine(double x) {
    const double sum = x + kCentralGrid;
    const CentralSeries& row = kCentralSeries[gridSteps(sum, kCentralGrid) + kCentralRows / 2];
    const double c = sum - kCentralGrid;
    const double h = x - c;
    const double xHead = (x + kSlopeGrid) - kSlopeGrid;
    const double hHead = xHead - c;
    const double hTail = x - xHead;
    const DoubleDouble linear = fastTwoSum(row.value, row.slopeHead * hHead);
    const double linearRest = row.slopeHead * hTail + row.slopeTail * h;
    const double* b = row.higher;
    const double h2 = h * h;
    const double higher = (b[0] + b[1] * h) + h2 * ((b[2] + b[3] * h) + h2 * (b[4] + b[5] * h));
    return {linear.hi, (linear.lo + (row.valueLow + linearRest)) + h2 * higher};
}

// acos x for 0.75 <= |x| <= 1, within 2^-65.0 of itself: sqrt(2 z) F(z) with
// z = 1 - |x|, or pi minus that for x < 0. The series of F runs alongside the
// square root, not after it. The root r is carried with its correction
// (2 z - r^2) / (2 r), taken as the remainder times r / (2 * 2 z); the 26-bit
// head of F(d) times either half of r is exact.
DoubleDouble foldArcCosine(double x) {
    const double z = 1.0 - std::fabs(x);  // exact
    const double twiceZ = z + z;
    const double root = std::sqrt(twiceZ);  // correctly rounded under IEEE 754
    // z is 0 or at least 2^-53: the offset only keeps z = 0 from 0 * infinity.
    const double inverse = 0.5 / (twiceZ + 0x1.0p-200);

    const double sum = z + kFoldGrid;
    const FoldSeries& row = kFoldSeries[gridSteps(sum, kFoldGrid)];
    const double g = z - (sum - kFoldGrid);  // exact, |g| <= 2^-11
    const double* f = row.higher;
    const double g2 = g * g;
    const double phi = f[0] * g + g2 * ((f[1] + f[2] * g) + g2 * (f[3] + f[4] * g));

    const Halves r = veltkampSplit(root);
    // 2 z - r^2 = (2 z - head^2) - tail (r + head): the first difference is
    // exact, the second carries an error of at most 2^-76 r^2, far below the
    // remainder's 2^-52 r^2 that the correction needs to 2^-13 only.
    const double remainder = (twiceZ - r.head * r.head) - r.tail * (root + r.head);
    const double correction = remainder * ((root * inverse) * (row.valueHead + phi));

    const double head = row.valueHead * r.head;  // exact
    const double rest = row.valueHead * r.tail + row.valueRest * root;
    const double middle = phi * root + rest;
    const DoubleDouble total = fastTwoSum(head, middle);
    const double lo = total.lo + correction;
    if (x < 0.0) {
        // pi minus all that: a branch the positive cosines, by far the more
        // common here, do not wait for.
        const DoubleDouble top = fastTwoSum(kPi.hi, -total.hi);
        return {top.hi, (top.lo + kPi.lo) - lo};
    }
    return {total.hi, lo};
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

// acos x for x in [-1, 1] from the accurate arc sine, rounded once. Rare
// (about one argument in 750): kept out of line, off the quick path.
[[gnu::noinline, gnu::cold]] double accurateArcCosine(double x) {
    const double magnitude = std::fabs(x);
    if (magnitude < 0.5) {
        // acos x = pi/2 - asin x, with asin x odd.
        const DoubleDouble arc = accurateArcSine({magnitude, 0.0});
        return (kHalfPi + (x < 0.0 ? arc : -arc)).hi;
    }
    // acos x = 2 asin sqrt((1 - x) / 2) for x >= 0.5, and pi minus that at
    // -x for x <= -0.5. 1 - |x| is exact, and so is the halving.
    const DoubleDouble arc = accurateArcSine(squareRoot((1.0 - magnitude) * 0.5));
    const DoubleDouble twice{2.0 * arc.hi, 2.0 * arc.lo};
    return (x > 0.0 ? twice : kPi + -twice).hi;
}

}  // namespace

double arcCosine(double x) {
    if (!(std::fabs(x) <= 1.0)) {
        return std::isnan(x) ? x + x : std::numeric_limits<double>::quiet_NaN();
    }
    // Ziv's rounding test: when the quick value's error bound (2^-63; the
    // quick evaluations are within 2^-68.8 and 2^-65.0) cannot reach a point
    // half way between two doubles, its rounding is the exact value's;
    // otherwise (about one argument in 750) the accurate value decides.
    const DoubleDouble quick =
        std::fabs(x) < kCentralLimit ? centralArcCosine(x) : foldArcCosine(x);
    const double bound = 0x1.0p-63 * quick.hi;
    const double above = quick.hi + (quick.lo + bound);
    const double below = quick.hi + (quick.lo - bound);
    if (above == below) {
        return above;
    }
    return accurateArcCosine(x);
}
