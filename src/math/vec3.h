#pragma once

#include <cmath>

// Three doubles: a point, velocity, force or matrix row. No operation checks
// its input; division by zero follows IEEE arithmetic.
struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr Vec3() = default;
    constexpr Vec3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    // No range test: callers pass 0, 1 or 2.
    constexpr double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr const double& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr Vec3& operator+=(const Vec3& b) {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    constexpr Vec3& operator-=(const Vec3& b) {
        x -= b.x;
        y -= b.y;
        z -= b.z;
        return *this;
    }
    constexpr Vec3& operator/=(double s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    // Sums run in component order so that every build gives the same bits.
    constexpr double lengthSquared() const { return (x * x + y * y) + z * z; }
    double length() const { return std::sqrt(lengthSquared()); }
    // A zero vector gives three NaN components.
    Vec3 normalized() const {
        Vec3 copy = *this;
        copy /= length();
        return copy;
    }
};

constexpr Vec3 operator+(const Vec3& a, const Vec3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vec3 operator-(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vec3 operator-(const Vec3& a) {
    return {-a.x, -a.y, -a.z};
}
constexpr Vec3 operator*(const Vec3& v, double s) {
    return {v.x * s, v.y * s, v.z * s};
}
constexpr Vec3 operator*(double s, const Vec3& v) {
    return v * s;
}
constexpr Vec3 operator/(const Vec3& v, double s) {
    return {v.x / s, v.y / s, v.z / s};
}

constexpr double dot(const Vec3& a, const Vec3& b) {
    return (a.x * b.x + a.y * b.y) + a.z * b.z;
}

constexpr void swap(Vec3& a, Vec3& b) {
    Vec3 temp = a;
    a = b;
    b = temp;
}
