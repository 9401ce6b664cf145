#pragma once

#include <gmock/gmock.h>

#include <cmath>
#include <ostream>

#include "math/vec3.h"
#include "math/vec4.h"

// Readable failure messages for vectors instead of byte dumps.
inline void PrintTo(const Vec3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline void PrintTo(const Vec4& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}

// Every component equal to the given value, bit for bit up to the sign of zero.
MATCHER_P3(VecEq, x, y, z,
           "is (" + testing::PrintToString(x) + ", " + testing::PrintToString(y) + ", " +
               testing::PrintToString(z) + ")") {
    return arg.x == x && arg.y == y && arg.z == z;
}

// Same components as another vector, bit for bit up to the sign of zero.
MATCHER_P(SameVec, v, "is " + testing::PrintToString(v)) {
    return arg.x == v.x && arg.y == v.y && arg.z == v.z;
}

// Every component within tol of the given value.
MATCHER_P4(VecNear, x, y, z, tol,
           "is within " + testing::PrintToString(tol) + " of (" + testing::PrintToString(x) + ", " +
               testing::PrintToString(y) + ", " + testing::PrintToString(z) + ")") {
    return std::abs(arg.x - x) <= tol && std::abs(arg.y - y) <= tol && std::abs(arg.z - z) <= tol;
}
