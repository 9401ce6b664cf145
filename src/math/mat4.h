#pragma once

#include "math/gauss_jordan.h"
#include "math/vec4.h"

// 4x4 matrix of doubles as four public row vectors; element (i, j) is row[i][j].
struct Mat4 {
    Vec4 row[4] = {
        {1.0, 0.0, 0.0, 0.0}, {0.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 0.0}, {0.0, 0.0, 0.0, 1.0}};

    constexpr Mat4() = default;
    constexpr Mat4(const Vec4& r0, const Vec4& r1, const Vec4& r2, const Vec4& r3)
        : row{r0, r1, r2, r3} {}

    // Throws SingularMatrix on an exactly zero pivot; *this is never changed.
    Mat4 inverse() const { return gaussJordanInverse<Mat4, 4>(*this); }
};
