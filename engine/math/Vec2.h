/*
 * Supplies the small float vectors that the other maths types build on, along with degree and
 * radian conversion. The 2D type carries the geometry: its angle functions work in radians, and
 * rotation, distance and normalising are composed from its operators and length. The 3D and 4D
 * types are mostly plain value holders. Equality is exact throughout, so computed 2D results are
 * better compared with the tolerance test.
 */
#pragma once

#include <cmath>

namespace brisk {

constexpr float kPi = 3.14159265358979323846f;
inline float degreesToRadians(float degrees) { return degrees * kPi / 180.0f; }
inline float radiansToDegrees(float radians) { return radians * 180.0f / kPi; }

// A point or a vector in 2D, in scene points unless a caller says otherwise.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float xValue, float yValue) : x(xValue), y(yValue) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(Vec2 o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(Vec2 o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when only comparing distances; the other side must then be squared
    // too.
    constexpr float lengthSquared() const { return x * x + y * y; }
    float distance(Vec2 o) const { return (*this - o).length(); }
    constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
    // Positive when `o` lies counter-clockwise from this vector: (1,0) with (0,1) gives 1. Zero
    // means parallel, or that one of them is zero.
    constexpr float cross(Vec2 o) const { return x * o.y - y * o.x; }
    // Unit vector in the same direction; the zero vector stays zero.
    Vec2 normalized() const {
        float len = length();
        // The test keeps a zero length from dividing into NaN; a NaN length fails it too and gives
        // the zero vector.
        return len > 0.0f ? Vec2{x / len, y / len} : Vec2{};
    }
    // Angle of the vector from the +x axis, in radians, counter-clockwise.
    float angle() const { return std::atan2(y, x); }
    // Signed angle from this vector to `o`, in radians.
    float angleTo(Vec2 o) const { return std::atan2(cross(o), dot(o)); }
    // Rotated counter-clockwise by `radians` about `pivot`.
    Vec2 rotatedAround(Vec2 pivot, float radians) const {
        float c = std::cos(radians), s = std::sin(radians);
        // The offset is taken once, because both result components need its unrotated x and y.
        // Turning (2,1) about (1,1) by a quarter turn has offset (1,0) and lands at about (1,2).
        Vec2 d = *this - pivot;
        return {pivot.x + d.x * c - d.y * s, pivot.y + d.x * s + d.y * c};
    }
    Vec2 rotated(float radians) const { return rotatedAround(Vec2{}, radians); }
    static Vec2 fromAngle(float radians) { return {std::cos(radians), std::sin(radians)}; }
    // `t` is not clamped: from (0,0) to (4,0), 0.5 gives (2,0) and 1.5 overshoots to (6,0).
    Vec2 lerp(Vec2 to, float t) const { return *this + (to - *this) * t; }
    bool nearlyEquals(Vec2 o, float tolerance = 1e-4f) const {
        // Each axis is checked by itself and the limit is included, so points may lie up to about
        // 1.41 tolerances apart diagonally and still match.
        return std::fabs(x - o.x) <= tolerance && std::fabs(y - o.y) <= tolerance;
    }
};

inline constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    constexpr Vec3() = default;
    constexpr Vec3(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(Vec3 o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(Vec3 o) const { return !(*this == o); }
};

struct Vec4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    constexpr Vec4() = default;
    constexpr Vec4(float xValue, float yValue, float zValue, float wValue) : x(xValue), y(yValue), z(zValue), w(wValue) {}
    constexpr bool operator==(Vec4 o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

}  // namespace brisk
