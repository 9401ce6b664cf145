#include "scene/wall_contact.h"

#include <cstring>
#include <limits>

#include "math/mat4.h"
#include "math/singular_matrix.h"

namespace {

constexpr double kWallTolerance = 0.4;

// With IEEE floats an inverse element beyond the float range becomes an
// infinity, and the point then lies outside the box.
static_assert(std::numeric_limits<float>::is_iec559);

// The inverse of the wall's model-view matrix, in the same column-major
// floats. Reading the column-major values row by row gives the transpose, and
// the inverse of a transpose is the transpose of the inverse, so writing the
// inverse back row by row gives the inverse in column-major order again.
void invertWallMatrix(const float (&wallMatrix)[16], float out[16]) {
    Mat4 transposed;
    for (int i = 0; i < 4; ++i) {
        transposed.row[i] = Vec4(wallMatrix[4 * i], wallMatrix[4 * i + 1], wallMatrix[4 * i + 2],
                                 wallMatrix[4 * i + 3]);
    }
    const Mat4 inverse = transposed.inverse();
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            out[4 * i + j] = static_cast<float>(inverse.row[i][j]);
        }
    }
}

// Null if the wall matrix cannot be inverted.
const float* wallInverse(const float (&wallMatrix)[16], KeptInverse& kept) {
    if (std::memcmp(kept.matrix, wallMatrix, sizeof kept.matrix) != 0) {
        std::memcpy(kept.matrix, wallMatrix, sizeof kept.matrix);
        try {
            invertWallMatrix(wallMatrix, kept.inverse);
            kept.singular = false;
        } catch (const SingularMatrix&) {
            kept.singular = true;
        }
    }
    return kept.singular ? nullptr : kept.inverse;
}

}  // namespace

Vec3 transformPoint(Vec3 p, const float* m) {
    const double v[4] = {p.x, p.y, p.z, 1.0};
    Vec3 result;
    for (int i = 0; i < 3; ++i) {
        double sum = 0.0;
        for (int j = 0; j < 4; ++j) {
            sum += static_cast<double>(m[4 * j + i]) * v[j];
        }
        result[i] = sum;
    }
    return result;
}

bool insideWallBox(const HostState& host, const float (&wallMatrix)[16], KeptInverse& kept,
                   Vec3 p) {
    const float* inverse = wallInverse(wallMatrix, kept);
    if (inverse == nullptr) {
        return false;
    }
    const Vec3 q = transformPoint(p, inverse);
    // Each extent is read only once the tests before it have passed.
    return -kWallTolerance < q.x &&
           q.x < readControl(host, ControlId::WallWidth) + kWallTolerance &&
           -kWallTolerance < q.y &&
           q.y < readControl(host, ControlId::WallLength) + kWallTolerance &&
           -kWallTolerance < q.z && q.z < readControl(host, ControlId::WallHeight) + kWallTolerance;
}
