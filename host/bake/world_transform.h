#pragma once

#include <array>

// The 4x4 arithmetic of the bake, in double, on OpenGL's column-major
// matrices (row r, column c at 4c + r).
namespace world_transform {

using Matrix = std::array<double, 16>;
using Vec3 = std::array<double, 3>;

Matrix identity();
Matrix multiply(const Matrix& a, const Matrix& b);
// As glTranslate and glRotate build them (angle in degrees, any axis length;
// a zero axis gives the identity).
Matrix translation(double x, double y, double z);
Matrix rotation(double degrees, double x, double y, double z);

// m times (p, 1), divided by w where w is not 1.
Vec3 transformPoint(const Matrix& m, const Vec3& p);
// A normal through m as OpenGL lights with it: by the inverse transpose of
// m's upper 3x3 (up to a positive factor; not made unit length).
Vec3 transformNormal(const Matrix& m, const Vec3& n);

// m as translation, rotation (unit quaternion x, y, z, w) and scale, for an
// m made of those; reports false when m also shears or projects, and then
// gives the nearest such parts.
struct Parts {
    Vec3 translation{};
    std::array<double, 4> rotation{0, 0, 0, 1};
    Vec3 scale{1, 1, 1};
};
bool decompose(const Matrix& m, Parts& parts);

// The inverse of m; m must be invertible.
Matrix inverse(const Matrix& m);

}  // namespace world_transform
