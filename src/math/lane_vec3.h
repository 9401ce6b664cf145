#pragma once

#include "math/lanes.h"
#include "math/vec3.h"

// Vec3 over lanes: several vectors side by side, with Vec3's operations in
// Vec3's order, so that lane by lane they give Vec3's bits. Vec3Of<Real> and
// MaskOf<Real> name the vector and mask types of a rule's number type: Vec3
// and bool for double, LaneVec3 and LaneMask for Lanes.

namespace {

struct LaneVec3 {
    Lanes x, y, z;
};

inline LaneVec3 operator+(const LaneVec3& a, const LaneVec3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline LaneVec3 operator-(const LaneVec3& a, const LaneVec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline LaneVec3 operator*(const LaneVec3& v, Lanes s) {
    return {v.x * s, v.y * s, v.z * s};
}
inline LaneVec3 operator*(Lanes s, const LaneVec3& v) {
    return v * s;
}
inline LaneVec3 operator/(const LaneVec3& v, Lanes s) {
    return {v.x / s, v.y / s, v.z / s};
}
inline Lanes dot(const LaneVec3& a, const LaneVec3& b) {
    return (a.x * b.x + a.y * b.y) + a.z * b.z;
}
inline LaneVec3 select(LaneMask m, const LaneVec3& a, const LaneVec3& b) {
    return {select(m, a.x, b.x), select(m, a.y, b.y), select(m, a.z, b.z)};
}

inline Vec3 select(bool m, const Vec3& a, const Vec3& b) {
    return m ? a : b;
}

template <class Real>
struct LaneTypes;
template <>
struct LaneTypes<double> {
    using Mask = bool;
    using Vector = Vec3;
};
template <>
struct LaneTypes<Lanes> {
    using Mask = LaneMask;
    using Vector = LaneVec3;
};

template <class Real>
using MaskOf = typename LaneTypes<Real>::Mask;
template <class Real>
using Vec3Of = typename LaneTypes<Real>::Vector;

// Member `field` of the vectors p[0], p[1], ..., as lanes.
template <class Record>
inline LaneVec3 laneVectorsFrom(Record* const* records, Vec3 Record::*field) {
    return {lanesFrom([=](int lane) { return (records[lane]->*field).x; }),
            lanesFrom([=](int lane) { return (records[lane]->*field).y; }),
            lanesFrom([=](int lane) { return (records[lane]->*field).z; })};
}

inline void storeLaneVectors(double* x, double* y, double* z, const LaneVec3& v) {
    storeLanes(x, v.x);
    storeLanes(y, v.y);
    storeLanes(z, v.z);
}

inline LaneVec3 loadLaneVectors(const double* x, const double* y, const double* z) {
    return {loadLanes(x), loadLanes(y), loadLanes(z)};
}

}  // namespace
