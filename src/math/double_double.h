#pragma once

// An unevaluated sum hi + lo of two doubles, normalised so that hi is the sum
// rounded to double: about 106 bits from plain IEEE double arithmetic. The
// error-free steps below rely on every operation being rounded to double,
// to nearest, one at a time: no x87 intermediates, no fused multiply-add
// contraction (the build sets -ffp-contract=off everywhere).
struct DoubleDouble {
    double hi = 0.0;
    double lo = 0.0;
};

// a + b exactly, for any a and b (Knuth's two-sum).
constexpr DoubleDouble twoSum(double a, double b) {
    const double s = a + b;
    const double bPart = s - a;
    return {s, (a - (s - bPart)) + (b - bPart)};
}

// a + b exactly, for |a| >= |b| (Dekker's fast two-sum).
constexpr DoubleDouble fastTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a * b exactly, unless the product underflows (Dekker's product, with
// Veltkamp's split of each factor into two 26-bit halves).
constexpr DoubleDouble twoProduct(double a, double b) {
    constexpr double kSplitter = 134217729.0;  // 2^27 + 1
    const double ca = kSplitter * a;
    const double aHi = ca - (ca - a);
    const double aLo = a - aHi;
    const double cb = kSplitter * b;
    const double bHi = cb - (cb - b);
    const double bLo = b - bHi;
    const double p = a * b;
    return {p, ((aHi * bHi - p) + aHi * bLo + aLo * bHi) + aLo * bLo};
}

constexpr DoubleDouble operator-(DoubleDouble a) {
    return {-a.hi, -a.lo};
}

// Relative error about 2^-104 as long as a and b do not nearly cancel.
constexpr DoubleDouble operator+(DoubleDouble a, DoubleDouble b) {
    const DoubleDouble s = twoSum(a.hi, b.hi);
    return fastTwoSum(s.hi, s.lo + (a.lo + b.lo));
}

// Relative error about 2^-104 (the product of the two low parts is dropped).
constexpr DoubleDouble operator*(DoubleDouble a, DoubleDouble b) {
    const DoubleDouble p = twoProduct(a.hi, b.hi);
    return fastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}
