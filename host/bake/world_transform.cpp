/*
 * Builds, combines, applies and takes apart 4x4 transforms held in column-major arrays, for column
 * vectors. The functions share no state: most return a new value, while decompose fills the
 * caller's Parts and returns whether they describe the matrix exactly. Points and normals take
 * different routes through a matrix, since a normal must stay perpendicular to its surface under
 * uneven scale.
 */
#include "bake/world_transform.h"

#include <cmath>
#include <utility>

namespace world_transform {

namespace {

constexpr double kPi = 3.14159265358979323846;

double at(const Matrix& m, int row, int column) {
    return m[4 * column + row];
}

Vec3 column(const Matrix& m, int c) {
    return {m[4 * c], m[4 * c + 1], m[4 * c + 2]};
}

Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Vec3& a, const Vec3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

}  // namespace

Matrix identity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// The product applies b first and a second: multiply(translation(1, 0, 0), rotation(90, 0, 0, 1))
// takes the point (1, 0, 0) to about (0, 1, 0) and then to (1, 1, 0).
Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix product{};
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += at(a, r, k) * at(b, k, c);
            }
            product[4 * c + r] = sum;
        }
    }
    return product;
}

Matrix translation(double x, double y, double z) {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

Matrix rotation(double degrees, double x, double y, double z) {
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0 || !std::isfinite(length)) {
        return identity();
    }
    x /= length;
    y /= length;
    z /= length;
    // The entries below run column by column. For 90 degrees about z, c is about 0 and s and t
    // about 1, so the first column is (0, 1, 0): x turns to y.
    const double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180), t = 1 - c;
    return {x * x * t + c,
            y * x * t + z * s,
            x * z * t - y * s,
            0,
            x * y * t - z * s,
            y * y * t + c,
            y * z * t + x * s,
            0,
            x * z * t + y * s,
            y * z * t - x * s,
            z * z * t + c,
            0,
            0,
            0,
            0,
            1};
}

Vec3 transformPoint(const Matrix& m, const Vec3& p) {
    Vec3 result{};
    for (int r = 0; r < 3; ++r) {
        result[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
    }
    const double w = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
    if (w != 1) {
        for (double& v : result) {
            v /= w;
        }
    }
    return result;
}

Vec3 transformNormal(const Matrix& m, const Vec3& n) {
    // The inverse transpose's columns are the cofactor columns over the
    // determinant; only its sign matters here.
    const Vec3 a0 = column(m, 0), a1 = column(m, 1), a2 = column(m, 2);
    const Vec3 c0 = cross(a1, a2), c1 = cross(a2, a0), c2 = cross(a0, a1);
    // dot(a0, c0) is the determinant. A mirror scale of (-1, 1, 1) gives -1 and c0 = (1, 0, 0), so
    // the sign takes the normal (1, 0, 0) to (-1, 0, 0).
    const double sign = dot(a0, c0) < 0 ? -1 : 1;
    Vec3 result{};
    for (int i = 0; i < 3; ++i) {
        result[i] = sign * (c0[i] * n[0] + c1[i] * n[1] + c2[i] * n[2]);
    }
    return result;
}

bool decompose(const Matrix& m, Parts& parts) {
    parts = Parts{};
    parts.translation = {m[12], m[13], m[14]};
    bool exact = m[3] == 0 && m[7] == 0 && m[11] == 0 && m[15] == 1;
    Vec3 axes[3] = {column(m, 0), column(m, 1), column(m, 2)};
    for (int i = 0; i < 3; ++i) {
        parts.scale[i] = std::sqrt(dot(axes[i], axes[i]));
        // A column of length 0 has no direction to divide out. The translation and the scales
        // found so far stay in parts, with the identity rotation.
        if (parts.scale[i] == 0) {
            return false;
        }
    }
    // A quaternion cannot hold a mirroring, so a negative determinant goes into the x scale,
    // whichever axis was mirrored. A scale of (1, -1, 1) comes out as (-1, 1, 1) with half a turn
    // about z, which is the same matrix.
    if (dot(axes[0], cross(axes[1], axes[2])) < 0) {
        parts.scale[0] = -parts.scale[0];
    }
    double r[3][3];  // rotation, r[row][column]
    for (int c = 0; c < 3; ++c) {
        for (int row = 0; row < 3; ++row) {
            r[row][c] = axes[c][row] / parts.scale[c];
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = i + 1; j < 3; ++j) {
            const Vec3 a = {r[0][i], r[1][i], r[2][i]}, b = {r[0][j], r[1][j], r[2][j]};
            // The columns have unit length by now, so the tolerance on their right angles does not
            // depend on the scale.
            exact = exact && std::fabs(dot(a, b)) < 1e-6;
        }
    }
    // The largest of the four terms keeps the division well conditioned.
    double q[4];  // x, y, z, w
    const double trace = r[0][0] + r[1][1] + r[2][2];
    // For a rotation the trace is 4w² - 1 and s is 4w. Half a turn about x has trace -1 and takes
    // the next branch, where s = 4 and x = 1.
    if (trace > 0) {
        const double s = std::sqrt(trace + 1) * 2;
        q[0] = (r[2][1] - r[1][2]) / s, q[1] = (r[0][2] - r[2][0]) / s,
        q[2] = (r[1][0] - r[0][1]) / s, q[3] = s / 4;
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        const double s = std::sqrt(1 + r[0][0] - r[1][1] - r[2][2]) * 2;
        q[0] = s / 4, q[1] = (r[0][1] + r[1][0]) / s, q[2] = (r[0][2] + r[2][0]) / s,
        q[3] = (r[2][1] - r[1][2]) / s;
    } else if (r[1][1] > r[2][2]) {
        const double s = std::sqrt(1 + r[1][1] - r[0][0] - r[2][2]) * 2;
        q[0] = (r[0][1] + r[1][0]) / s, q[1] = s / 4, q[2] = (r[1][2] + r[2][1]) / s,
        q[3] = (r[0][2] - r[2][0]) / s;
    } else {
        const double s = std::sqrt(1 + r[2][2] - r[0][0] - r[1][1]) * 2;
        q[0] = (r[0][2] + r[2][0]) / s, q[1] = (r[1][2] + r[2][1]) / s, q[2] = s / 4,
        q[3] = (r[1][0] - r[0][1]) / s;
    }
    // Sheared axes give a q that is not of unit length.
    const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    const double sign = q[3] < 0 ? -1 : 1;  // one of the two equal quaternions, always the same
    for (int i = 0; i < 4; ++i) {
        parts.rotation[i] = sign * q[i] / length;
    }
    return exact;
}

Matrix inverse(const Matrix& m) {
    // Gauss-Jordan with partial pivoting on rows of [m | I].
    double a[4][8];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = at(m, r, c);
            a[r][4 + c] = r == c ? 1 : 0;
        }
    }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r) {
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) {
                pivot = r;
            }
        }
        // Without the swap a zero on the diagonal would be divided by, even in an invertible
        // matrix such as one that exchanges x and y.
        std::swap(a[c], a[pivot]);
        // Copied first, because the loop overwrites a[c][c] itself with 1.
        const double p = a[c][c];
        for (double& v : a[c]) {
            v /= p;
        }
        for (int r = 0; r < 4; ++r) {
            if (r != c) {
                const double f = a[r][c];
                for (int k = 0; k < 8; ++k) {
                    a[r][k] -= f * a[c][k];
                }
            }
        }
    }
    // The left half is now the identity and the right half the inverse, stored by row and turned
    // to column-major here.
    Matrix result{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            result[4 * c + r] = a[r][4 + c];
        }
    }
    return result;
}

}  // namespace world_transform
