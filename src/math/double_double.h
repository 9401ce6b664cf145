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

// a as head + tail, each of at most 26 significant bits (Veltkamp's split), so
// that the product of two heads, or of a head and a tail, is exact.
struct Halves {
    double head;
    double tail;
};

constexpr Halves veltkampSplit(double a) {
    constexpr double kSplitter = 134217729.0;  // 2^27 + 1
    const double c = kSplitter * a;
    const double head = c - (c - a);
    return {head, a - head};
}

// a * b exactly, unless the product underflows (Dekker's product).
constexpr DoubleDouble twoProduct(double a, double b) {
    const Halves x = veltkampSplit(a);
    const Halves y = veltkampSplit(b);
    const double p = a * b;
    return {p, ((x.head * y.head - p) + x.head * y.tail + x.tail * y.head) + x.tail * y.tail};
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
