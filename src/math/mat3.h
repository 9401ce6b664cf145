#pragma once

#include "math/gauss_jordan.h"
#include "math/vec3.h"

// 3x3 matrix of doubles as three public row vectors; element (i, j) is row[i][j].
struct Mat3 {
    Vec3 row[3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};

    // Throws SingularMatrix on an exactly zero pivot; *this is never changed.
    Mat3 inverse() const { return gaussJordanInverse<Mat3, 3>(*this); }
};
