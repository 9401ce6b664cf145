#include "render/camera.h"

#include <GL/gl.h>

#include <cmath>

namespace {

using Matrix = std::array<double, 16>;  // column-major: row r, column c at 4c + r

// What the picture must show around the scene's centre, in eye-space units:
// the block from where it enters to the ball, and the ball's height with room
// below for the floor it is pressed toward.
constexpr double kCentreX = -2.0, kCentreY = 0.5, kCentreZ = -20.0;
constexpr double kHalfWidth = 6.5, kHalfHeight = 2.5;
constexpr double kDistance = 20.0;  // from the camera to the scene's centre
constexpr double kNear = 1.0, kFar = 100.0;
constexpr double kPi = 3.14159265358979323846;

Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix product{};
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 4; ++k) {
                product[4 * c + r] += a[4 * k + r] * b[4 * c + k];
            }
        }
    }
    return product;
}

Matrix translation(double x, double y, double z) {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

// Turning the scene about x by the tilt raises the camera above it.
Matrix tilt(double degrees) {
    const double c = std::cos(degrees * kPi / 180.0), s = std::sin(degrees * kPi / 180.0);
    return {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
}

// Turning the scene about y carries the camera round it.
Matrix yaw(double degrees) {
    const double c = std::cos(degrees * kPi / 180.0), s = std::sin(degrees * kPi / 180.0);
    return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
}

// As glFrustum builds it.
Matrix frustum(double left, double right, double bottom, double top, double zNear, double zFar) {
    Matrix m{};
    m[0] = 2 * zNear / (right - left);
    m[5] = 2 * zNear / (top - bottom);
    m[8] = (right + left) / (right - left);
    m[9] = (top + bottom) / (top - bottom);
    m[10] = -(zFar + zNear) / (zFar - zNear);
    m[11] = -1;
    m[14] = -2 * zFar * zNear / (zFar - zNear);
    return m;
}

}  // namespace

Camera Camera::framingScene(int width, int height, const Orbit& orbit) {
    // Widen whichever extent the picture's aspect leaves room for.
    const double aspect = static_cast<double>(width) / height;
    double halfWidth = kHalfWidth / orbit.zoom, halfHeight = kHalfHeight / orbit.zoom;
    if (halfWidth / halfHeight < aspect) {
        halfWidth = halfHeight * aspect;
    } else {
        halfHeight = halfWidth / aspect;
    }
    const double toNear = kNear / kDistance;
    const Matrix view = multiply(
        translation(0, 0, -kDistance),
        multiply(tilt(orbit.tiltDegrees),
                 multiply(yaw(orbit.yawDegrees), translation(-kCentreX, -kCentreY, -kCentreZ))));
    Camera camera;
    camera.matrix = multiply(frustum(-halfWidth * toNear, halfWidth * toNear, -halfHeight * toNear,
                                     halfHeight * toNear, kNear, kFar),
                             view);
    camera.view = view;
    camera.yFovRadians = 2 * std::atan(halfHeight / kDistance);
    camera.aspectRatio = halfWidth / halfHeight;
    camera.zNear = kNear;
    camera.zFar = kFar;
    return camera;
}

void Camera::load() const {
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(matrix.data());
}

std::array<double, 2> Camera::pixelOf(double x, double y, double z, int width, int height) const {
    const double point[4] = {x, y, z, 1};
    double clip[4] = {0, 0, 0, 0};
    for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 4; ++k) {
            clip[r] += matrix[4 * k + r] * point[k];
        }
    }
    const double ndcX = clip[0] / clip[3], ndcY = clip[1] / clip[3];
    return {(ndcX + 1) / 2 * width, (1 - ndcY) / 2 * height};
}
