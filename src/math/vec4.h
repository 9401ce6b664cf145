#pragma once

// Four doubles: a row of a Mat4 or a homogeneous point. Only the operations
// that the 4x4 inverse needs.
struct Vec4 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 0.0;

    constexpr Vec4() = default;
    constexpr Vec4(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}

    // No range test: callers pass 0 to 3.
    constexpr double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    constexpr const double& operator[](int i) const {
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }

    constexpr Vec4& operator-=(const Vec4& b) {
        x -= b.x;
        y -= b.y;
        z -= b.z;
        w -= b.w;
        return *this;
    }
    constexpr Vec4& operator/=(double s) {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }
};

constexpr Vec4 operator*(const Vec4& v, double s) {
    return {v.x * s, v.y * s, v.z * s, v.w * s};
}
constexpr Vec4 operator*(double s, const Vec4& v) {
    return v * s;
}

constexpr void swap(Vec4& a, Vec4& b) {
    Vec4 temp = a;
    a = b;
    b = temp;
}
