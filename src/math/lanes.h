#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__AVX__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

// The number types the force rules are written over, once, as templates: a
// plain double is one lane; Lanes holds several doubles side by side (four
// when built with AVX, two otherwise), one link or corner in each.
//
// Each lane gets the IEEE result of the same scalar operation: +, -, *, / and
// the square root are exactly rounded in every lane, and the build never
// contracts into fused multiply-adds. So a rule instantiated with Lanes gives,
// lane by lane, the bits of its instance with double. Comparisons give a mask
// (bool for double, LaneMask for Lanes), lane by lane the scalar comparison:
// ordered, so false for NaN, except != (true for NaN). Masks combine with &,
// | and !; select(mask, a, b) is a where the mask holds and b elsewhere.
//
// The kernels that use Lanes are compiled both plainly and for AVX (see
// src/CMakeLists.txt), so everything here has internal linkage: each file gets
// its own copy, and the two builds never meet at link time.

namespace {

#if defined(__AVX__)
constexpr int kLaneCount = 4;
#else
constexpr int kLaneCount = 2;
#endif

// GCC's and Clang's vector types: their operators work lane by lane.
using LaneDoubles = double __attribute__((vector_size(8 * kLaneCount)));

struct Lanes {
    LaneDoubles v{};

    Lanes() = default;
    explicit Lanes(LaneDoubles v_) : v(v_) {}
    // The same value in every lane, so that constants read as in the scalar rule.
    Lanes(double x) {  // NOLINT(google-explicit-constructor)
        for (int lane = 0; lane < kLaneCount; ++lane) {
            v[lane] = x;
        }
    }
};

inline Lanes operator+(Lanes a, Lanes b) {
    return Lanes(a.v + b.v);
}
inline Lanes operator-(Lanes a, Lanes b) {
    return Lanes(a.v - b.v);
}
inline Lanes operator*(Lanes a, Lanes b) {
    return Lanes(a.v * b.v);
}
inline Lanes operator/(Lanes a, Lanes b) {
    return Lanes(a.v / b.v);
}
inline Lanes operator-(Lanes a) {
    return Lanes(-a.v);
}

#if defined(__SSE2__)

// All bits of a lane set where it holds, none where it does not. On x86 the
// masks are SSE2 or AVX instructions: where GCC 12 sees plain vector code
// produce a mask, it turns the choices made with it into a branch per lane.
struct LaneMask {
    LaneDoubles bits{};
};

#if defined(__AVX__)
inline LaneMask operator<(Lanes a, Lanes b) {
    return {_mm256_cmp_pd(a.v, b.v, _CMP_LT_OQ)};
}
inline LaneMask operator<=(Lanes a, Lanes b) {
    return {_mm256_cmp_pd(a.v, b.v, _CMP_LE_OQ)};
}
inline LaneMask operator!=(Lanes a, Lanes b) {
    return {_mm256_cmp_pd(a.v, b.v, _CMP_NEQ_UQ)};
}
inline LaneMask operator&(LaneMask a, LaneMask b) {
    return {_mm256_and_pd(a.bits, b.bits)};
}
inline LaneMask operator|(LaneMask a, LaneMask b) {
    return {_mm256_or_pd(a.bits, b.bits)};
}
inline LaneMask operator!(LaneMask a) {
    return {_mm256_xor_pd(a.bits, _mm256_castsi256_pd(_mm256_set1_epi64x(-1)))};
}
inline Lanes select(LaneMask m, Lanes a, Lanes b) {
    return Lanes(_mm256_or_pd(_mm256_and_pd(m.bits, a.v), _mm256_andnot_pd(m.bits, b.v)));
}
inline bool anyLane(LaneMask m) {
    return _mm256_movemask_pd(m.bits) != 0;
}
inline Lanes squareRoot(Lanes x) {
    return Lanes(_mm256_sqrt_pd(x.v));
}
// std::clamp lane by lane: v < lo ? lo : (hi < v ? hi : v), NaN kept;
// min(a, b) is a < b ? a : b, max(a, b) is a > b ? a : b.
inline Lanes clamp(Lanes v, Lanes lo, Lanes hi) {
    return Lanes(_mm256_max_pd(lo.v, _mm256_min_pd(hi.v, v.v)));
}
#else
inline LaneMask operator<(Lanes a, Lanes b) {
    return {_mm_cmplt_pd(a.v, b.v)};
}
inline LaneMask operator<=(Lanes a, Lanes b) {
    return {_mm_cmple_pd(a.v, b.v)};
}
inline LaneMask operator!=(Lanes a, Lanes b) {
    return {_mm_cmpneq_pd(a.v, b.v)};
}
inline LaneMask operator&(LaneMask a, LaneMask b) {
    return {_mm_and_pd(a.bits, b.bits)};
}
inline LaneMask operator|(LaneMask a, LaneMask b) {
    return {_mm_or_pd(a.bits, b.bits)};
}
inline LaneMask operator!(LaneMask a) {
    return {_mm_xor_pd(a.bits, _mm_castsi128_pd(_mm_set1_epi64x(-1)))};
}
inline Lanes select(LaneMask m, Lanes a, Lanes b) {
    return Lanes(_mm_or_pd(_mm_and_pd(m.bits, a.v), _mm_andnot_pd(m.bits, b.v)));
}
inline bool anyLane(LaneMask m) {
    return _mm_movemask_pd(m.bits) != 0;
}
inline Lanes squareRoot(Lanes x) {
    return Lanes(_mm_sqrt_pd(x.v));
}
inline Lanes clamp(Lanes v, Lanes lo, Lanes hi) {
    return Lanes(_mm_max_pd(lo.v, _mm_min_pd(hi.v, v.v)));
}
#endif

#else

using LaneWords = long long __attribute__((vector_size(8 * kLaneCount)));

// All bits of a lane set where it holds, none where it does not.
struct LaneMask {
    LaneWords bits{};
};

inline LaneMask operator<(Lanes a, Lanes b) {
    return {a.v < b.v};
}
inline LaneMask operator<=(Lanes a, Lanes b) {
    return {a.v <= b.v};
}
inline LaneMask operator!=(Lanes a, Lanes b) {
    return {a.v != b.v};
}
inline LaneMask operator&(LaneMask a, LaneMask b) {
    return {a.bits & b.bits};
}
inline LaneMask operator|(LaneMask a, LaneMask b) {
    return {a.bits | b.bits};
}
inline LaneMask operator!(LaneMask a) {
    return {~a.bits};
}
inline Lanes select(LaneMask m, Lanes a, Lanes b) {
    return Lanes(m.bits ? a.v : b.v);
}
inline bool anyLane(LaneMask m) {
    long long any = 0;
    for (int lane = 0; lane < kLaneCount; ++lane) {
        any |= m.bits[lane];
    }
    return any != 0;
}
inline Lanes squareRoot(Lanes x) {
    for (int lane = 0; lane < kLaneCount; ++lane) {
        x.v[lane] = std::sqrt(x.v[lane]);
    }
    return x;
}
// std::clamp lane by lane: v < lo ? lo : (hi < v ? hi : v), NaN kept.
inline Lanes clamp(Lanes v, Lanes lo, Lanes hi) {
    return select(v < lo, lo, select(hi < v, hi, v));
}

#endif

// a > b and a >= b as b < a and b <= a: the same, NaN included.
inline LaneMask operator>(Lanes a, Lanes b) {
    return b < a;
}
inline LaneMask operator>=(Lanes a, Lanes b) {
    return b <= a;
}

// Lanes gathered from f(0), f(1), ...
template <typename F>
inline Lanes lanesFrom(F f) {
#if defined(__AVX__)
    return Lanes(_mm256_set_pd(f(3), f(2), f(1), f(0)));
#elif defined(__SSE2__)
    return Lanes(_mm_set_pd(f(1), f(0)));
#else
    Lanes x;
    for (int lane = 0; lane < kLaneCount; ++lane) {
        x.v[lane] = f(lane);
    }
    return x;
#endif
}

inline Lanes loadLanes(const double* p) {
    Lanes x;
    std::memcpy(&x.v, p, sizeof x.v);
    return x;
}
inline void storeLanes(double* p, Lanes x) {
    std::memcpy(p, &x.v, sizeof x.v);
}
// kLaneCount words, each all ones or zero.
inline LaneMask loadMask(const long long* p) {
    LaneMask m;
    std::memcpy(&m.bits, p, sizeof m.bits);
    return m;
}
inline void storeMask(long long* p, LaneMask m) {
    std::memcpy(p, &m.bits, sizeof m.bits);
}

// One lane: the same names for a plain double, so that a rule reads the same
// over either.
inline double select(bool m, double a, double b) {
    return m ? a : b;
}
inline bool anyLane(bool m) {
    return m;
}
inline double squareRoot(double x) {
    return std::sqrt(x);
}
inline double clamp(double v, double lo, double hi) {
    return std::clamp(v, lo, hi);
}

}  // namespace
