#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>

#include "support/split_mix.h"

// A deterministic set of about 5.3 million arc cosine arguments, the same on
// every platform: uniform ones over [-1, 1], random bit patterns of every
// magnitude below 1 (subnormals included), arguments crowding toward -1 and
// 1, runs of consecutive doubles around the points where an implementation
// switches method (0, +-0.5, +-1 and every multiple of 1/256 in [-0.5, 0.5]),
// and the special values. Only integer arithmetic and exact conversions make
// the arguments, so no platform's rounding can change them.
namespace arc_cosine_sweep {

constexpr std::uint64_t kSign = 0x8000000000000000ULL;
constexpr std::uint64_t kOne = 0x3ff0000000000000ULL;   // 1.0
constexpr std::uint64_t kHalf = 0x3fe0000000000000ULL;  // 0.5
constexpr std::uint64_t kMantissa = 0x000fffffffffffffULL;

inline double fromBits(std::uint64_t bits) {
    return std::bit_cast<double>(bits);
}

// Special values and the edges of the domain.
inline constexpr std::uint64_t kSpecialBits[] = {
    0x0000000000000000ULL,  // +0
    0x8000000000000000ULL,  // -0
    0x0000000000000001ULL,  // smallest subnormal
    0x8000000000000001ULL,
    0x000fffffffffffffULL,  // largest subnormal
    0x0010000000000000ULL,  // smallest normal
    0x3c90000000000000ULL,  // 2^-54
    0xbc90000000000000ULL,
    0x3e50000000000000ULL,  // 2^-26
    kHalf,
    kHalf | kSign,
    kOne,
    kOne | kSign,
    0x3fefffffffffffffULL,  // largest double below 1
    0xbfefffffffffffffULL,
    0x3ff0000000000001ULL,  // smallest double above 1: out of the domain
    0xbff0000000000001ULL,
    0x4000000000000000ULL,  // 2
    0xc000000000000000ULL,
    0x7fefffffffffffffULL,  // largest finite
    0xffefffffffffffffULL,
    0x7ff0000000000000ULL,  // +infinity
    0xfff0000000000000ULL,  // -infinity
    0x7ff8000000000000ULL,  // quiet NaN
    0xfff8000000000000ULL,  // quiet NaN, sign set
    0x7ff8000000012345ULL,  // quiet NaN with a payload
    0x7ff0000000000001ULL,  // signalling NaN
};

// Calls visit(x) for every argument of the sweep, always in the same order.
template <typename Visit>
void forEach(Visit&& visit) {
    for (std::uint64_t bits : kSpecialBits) {
        visit(fromBits(bits));
    }
    SplitMix random{0x5eed0acc05ULL};

    // Uniform over [-1, 1): every multiple of 2^-53 is equally likely.
    for (int n = 0; n < 2000000; ++n) {
        const std::int64_t k = static_cast<std::int64_t>(random.next() >> 10) - (1LL << 53);
        visit(static_cast<double>(k) * 0x1.0p-53);
    }
    // Every magnitude below 1 equally likely, subnormals included.
    for (int n = 0; n < 1000000; ++n) {
        const std::uint64_t r = random.next();
        const std::uint64_t exponent = (r >> 52) % 1023;  // 0 (subnormal) to 1022
        visit(fromBits((r & kSign) | (exponent << 52) | (random.next() & kMantissa)));
    }
    // Toward -1 and 1: 1 - d for d of every magnitude from 2^-53 up to 1.
    for (int n = 0; n < 1000000; ++n) {
        const std::uint64_t r = random.next();
        const int shift = static_cast<int>(r % 53);
        const std::uint64_t d = (random.next() >> 11) >> shift;  // d * 2^-53, below 2^53
        const double x = static_cast<double>((1ULL << 53) - d) * 0x1.0p-53;
        visit((r >> 63) != 0 ? -x : x);
    }
    // Runs of consecutive doubles on both sides of each switching point.
    auto run = [&](std::uint64_t centreBits, int count) {
        for (int i = 1; i <= count; ++i) {
            visit(fromBits(centreBits - static_cast<std::uint64_t>(i)));
            visit(fromBits(centreBits + static_cast<std::uint64_t>(i)));
        }
    };
    for (int i = 1; i <= 1000; ++i) {  // subnormals next to zero
        visit(fromBits(static_cast<std::uint64_t>(i)));
        visit(fromBits(kSign | static_cast<std::uint64_t>(i)));
    }
    for (std::uint64_t sign : {std::uint64_t{0}, kSign}) {
        run(sign | kOne, 100000);
        run(sign | kHalf, 100000);
        for (int k = 1; k < 128; ++k) {  // k / 256
            run(sign | std::bit_cast<std::uint64_t>(k * 0x1.0p-8), 1000);
        }
    }
}

}  // namespace arc_cosine_sweep
