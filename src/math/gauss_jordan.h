#pragma once

#include <cmath>

#include "math/singular_matrix.h"

// Gauss-Jordan elimination with partial pivoting, shared by Mat3 and Mat4.
// Matrix is any type with an array `row` of N row vectors. The caller's matrix
// is never touched: work happens on two local copies.
template <typename Matrix, int N>
Matrix gaussJordanInverse(const Matrix& m) {
    Matrix work = m;
    Matrix result;  // identity
    for (int r = 0; r < N; ++r) {
        // A later row wins only with a strictly larger magnitude: ties keep the earliest.
        int p = r;
        for (int s = r + 1; s < N; ++s) {
            if (std::fabs(work.row[p][r]) < std::fabs(work.row[s][r])) {
                p = s;
            }
        }
        swap(work.row[p], work.row[r]);
        swap(result.row[p], result.row[r]);
        const double d = work.row[r][r];
        // Exact zero only, no tolerance; a NaN pivot counts as zero.
        if (d == 0.0 || std::isnan(d)) {
            throw SingularMatrix{};
        }
        result.row[r] /= d;
        work.row[r] /= d;
        for (int s = 0; s < N; ++s) {
            if (s == r) {
                continue;
            }
            const double f = work.row[s][r];
            result.row[s] -= f * result.row[r];
            work.row[s] -= f * work.row[r];
        }
    }
    return result;
}
