#pragma once

#include <cmath>
#include <cstring>

#if defined(__AVX__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

// Doubles side by side, for the batched forms of the forces: one vector
// instruction works out two links or corners at once (four with AVX). Each lane gets the
// IEEE result of the same scalar operation (+, -, *, / and square root are
// exactly rounded in every lane, and the build never contracts into fused
// multiply-adds), so code written with lanes gives the bits of its scalar
// form. Arithmetic uses the operators of GCC's and Clang's vector types;
// comparisons give masks (all bits of a lane set where the comparison holds)
// through the functions below, which are SSE2 instructions where there are
// some and plain vector code elsewhere. The comparisons are ordered, as
// scalar <, <= and > are: false for NaN; notEqual, like !=, is true for NaN.
//
// Built with AVX (see src/CMakeLists.txt) the lanes are four wide. The kernels
// that use them are compiled both ways, so everything here has internal
// linkage: each file gets its own copy, and the two never meet at link time.

namespace {

#if defined(__AVX__)

constexpr int kLaneCount = 4;
using Lanes = __m256d;
using LaneMask = __m256d;

inline LaneMask lessThan(Lanes a, Lanes b) {
    return _mm256_cmp_pd(a, b, _CMP_LT_OQ);
}
inline LaneMask lessOrEqual(Lanes a, Lanes b) {
    return _mm256_cmp_pd(a, b, _CMP_LE_OQ);
}
inline LaneMask notEqual(Lanes a, Lanes b) {
    return _mm256_cmp_pd(a, b, _CMP_NEQ_UQ);
}
inline LaneMask both(LaneMask a, LaneMask b) {
    return _mm256_and_pd(a, b);
}
inline LaneMask either(LaneMask a, LaneMask b) {
    return _mm256_or_pd(a, b);
}
inline LaneMask butNot(LaneMask a, LaneMask b) {
    return _mm256_andnot_pd(b, a);
}
// a where the mask is set, b elsewhere. Not blendv: GCC 12 turns that into a
// branch per lane where it can see through the mask.
inline Lanes select(LaneMask m, Lanes a, Lanes b) {
    return _mm256_or_pd(_mm256_and_pd(m, a), _mm256_andnot_pd(m, b));
}
// a < b ? a : b, and a > b ? a : b: b where either is NaN.
inline Lanes lesserOf(Lanes a, Lanes b) {
    return _mm256_min_pd(a, b);
}
inline Lanes greaterOf(Lanes a, Lanes b) {
    return _mm256_max_pd(a, b);
}
inline bool anyLane(LaneMask m) {
    return _mm256_movemask_pd(m) != 0;
}
inline LaneMask noLane() {
    return _mm256_setzero_pd();
}
inline Lanes sqrt(Lanes v) {
    return _mm256_sqrt_pd(v);
}
template <typename F>
inline Lanes lanesFrom(F f) {
    return _mm256_set_pd(f(3), f(2), f(1), f(0));
}

#elif defined(__SSE2__)

constexpr int kLaneCount = 2;
using Lanes = __m128d;
using LaneMask = __m128d;

inline LaneMask lessThan(Lanes a, Lanes b) {
    return _mm_cmplt_pd(a, b);
}
inline LaneMask lessOrEqual(Lanes a, Lanes b) {
    return _mm_cmple_pd(a, b);
}
inline LaneMask notEqual(Lanes a, Lanes b) {
    return _mm_cmpneq_pd(a, b);
}
inline LaneMask both(LaneMask a, LaneMask b) {
    return _mm_and_pd(a, b);
}
inline LaneMask either(LaneMask a, LaneMask b) {
    return _mm_or_pd(a, b);
}
// a and not b.
inline LaneMask butNot(LaneMask a, LaneMask b) {
    return _mm_andnot_pd(b, a);
}
// a where the mask is set, b elsewhere.
inline Lanes select(LaneMask m, Lanes a, Lanes b) {
    return _mm_or_pd(_mm_and_pd(m, a), _mm_andnot_pd(m, b));
}
inline Lanes lesserOf(Lanes a, Lanes b) {
    return _mm_min_pd(a, b);
}
inline Lanes greaterOf(Lanes a, Lanes b) {
    return _mm_max_pd(a, b);
}
inline bool anyLane(LaneMask m) {
    return _mm_movemask_pd(m) != 0;
}
inline LaneMask noLane() {
    return _mm_setzero_pd();
}
inline Lanes sqrt(Lanes v) {
    return _mm_sqrt_pd(v);
}
template <typename F>
inline Lanes lanesFrom(F f) {
    return _mm_set_pd(f(1), f(0));
}

#else

constexpr int kLaneCount = 2;
using Lanes = double __attribute__((vector_size(16)));
using LaneMask = long long __attribute__((vector_size(16)));

inline LaneMask lessThan(Lanes a, Lanes b) {
    return a < b;
}
inline LaneMask lessOrEqual(Lanes a, Lanes b) {
    return a <= b;
}
inline LaneMask notEqual(Lanes a, Lanes b) {
    return a != b;
}
inline LaneMask both(LaneMask a, LaneMask b) {
    return a & b;
}
inline LaneMask either(LaneMask a, LaneMask b) {
    return a | b;
}
inline LaneMask butNot(LaneMask a, LaneMask b) {
    return a & ~b;
}
inline Lanes select(LaneMask m, Lanes a, Lanes b) {
    return m ? a : b;
}
inline Lanes lesserOf(Lanes a, Lanes b) {
    return a < b ? a : b;
}
inline Lanes greaterOf(Lanes a, Lanes b) {
    return a > b ? a : b;
}
inline bool anyLane(LaneMask m) {
    return (m[0] | m[1]) != 0;
}
inline LaneMask noLane() {
    return LaneMask{0, 0};
}
inline Lanes sqrt(Lanes v) {
    return Lanes{std::sqrt(v[0]), std::sqrt(v[1])};
}
template <typename F>
inline Lanes lanesFrom(F f) {
    return Lanes{f(0), f(1)};
}

#endif

// The same value in every lane.
inline Lanes splat(double x) {
    return lanesFrom([x](int) { return x; });
}

// From memory that storeLanes (or plain stores long enough before) wrote.
inline Lanes loadLanes(const double* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline LaneMask loadMask(const long long* p) {
    LaneMask m;
    std::memcpy(&m, p, sizeof m);
    return m;
}

inline void storeLanes(double* p, Lanes v) {
    std::memcpy(p, &v, sizeof v);
}

// kLaneCount 64-bit words, each all ones or zero.
inline void storeMask(long long* p, LaneMask m) {
    std::memcpy(p, &m, sizeof m);
}

}  // namespace
