#pragma once

#include "engine/math/Rect.h"

namespace brisk {

// A 4x4 transform, column-major as OpenGL takes it: m[column * 4 + row].
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return Mat4{}; }
    static Mat4 translation(float x, float y, float z = 0.0f);
    static Mat4 scaling(float x, float y, float z = 1.0f);
    // Rotations by `radians`, counter-clockwise looking down the axis towards the origin.
    static Mat4 rotationX(float radians);
    static Mat4 rotationY(float radians);
    static Mat4 rotationZ(float radians);
    static Mat4 orthographic(float left, float right, float bottom, float top, float zNear, float zFar);
    static Mat4 perspective(float fieldOfViewYDegrees, float aspect, float zNear, float zFar);
    static Mat4 lookAt(Vec3 eye, Vec3 target, Vec3 up);

    Mat4 operator*(const Mat4& o) const;
    // `*this * affine` for a right-hand side that is 2D affine (`isAffine2D`): the bits of operator*
    // for finite values, with a third of its products.
    Mat4 timesAffine2D(const Mat4& affine) const;
    bool operator==(const Mat4& o) const;

    // Transforms a point (w = 1) and divides by w.
    Vec3 transformPoint(Vec3 p) const;
    Vec2 transformPoint(Vec2 p) const;
    // The inverse, or identity when the matrix is singular (`ok` tells which).
    Mat4 inverted(bool* ok = nullptr) const;
    // Bounding box of a rectangle after transformation.
    Rect transformRect(const Rect& r) const;
    bool isAffine2D() const;
};

}  // namespace brisk
