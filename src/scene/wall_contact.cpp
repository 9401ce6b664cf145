#include "scene/wall_contact.h"

#include <cstring>
#include <limits>

#include "host_interface/host_callbacks.h"
#include "math/mat4.h"
#include "math/singular_matrix.h"
#include "scene/scene_renderer.h"

namespace {

constexpr double kWallTolerance = 0.4;

// With IEEE floats an inverse element beyond the float range becomes an
// infinity, and the point then lies outside the box.
static_assert(std::numeric_limits<float>::is_iec559);

// The inverse of the wall's model-view matrix, in the same column-major
// floats. Reading the column-major values row by row gives the transpose, and
// the inverse of a transpose is the transpose of the inverse, so writing the
// inverse back row by row gives the inverse in column-major order again.
void invertWallMatrix(float out[16]) {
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

// The wall matrix changes only when a frame is drawn, while the contact pass
// tests every particle against it: its inverse is kept with the matrix it
// came from, and worked out again only when the matrix's bits differ from
// those. The same bits in give the same inverse (or the same singular matrix)
// out.
struct KeptInverse {
    bool known = false;
    bool singular = false;
    float matrix[16] = {};
    float inverse[16] = {};
};

KeptInverse keptWallInverse;

// False if the wall matrix cannot be inverted.
bool wallInverse(const float*& inverse) {
    KeptInverse& kept = keptWallInverse;
    if (!kept.known || std::memcmp(kept.matrix, wallMatrix, sizeof kept.matrix) != 0) {
        std::memcpy(kept.matrix, wallMatrix, sizeof kept.matrix);
        kept.known = true;
        try {
            invertWallMatrix(kept.inverse);
            kept.singular = false;
        } catch (const SingularMatrix&) {
            kept.singular = true;
        }
    }
    inverse = kept.inverse;
    return !kept.singular;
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

bool insideWallBox(Vec3 p) {
    const float* inverse = nullptr;
    if (!wallInverse(inverse)) {
        return false;
    }
    const Vec3 q = transformPoint(p, inverse);
    // Each extent is read only once the tests before it have passed.
    return -kWallTolerance < q.x && q.x < readControl(ControlId::WallWidth) + kWallTolerance &&
           -kWallTolerance < q.y && q.y < readControl(ControlId::WallLength) + kWallTolerance &&
           -kWallTolerance < q.z && q.z < readControl(ControlId::WallHeight) + kWallTolerance;
}
