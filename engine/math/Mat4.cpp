/*
 * Builds, multiplies, inverts and applies 4x4 float matrices stored column by column: row r of
 * column c is `m[c * 4 + r]`, so a translation sits in `m[12]` to `m[14]`. Points are columns on
 * the right, hence `a * b` applies `b` first. Most builders write only the elements that differ
 * from a default-constructed Mat4, and so count on that being the identity.
 */
#include "engine/math/Mat4.h"

#include <cmath>

namespace brisk {

Mat4 Mat4::translation(float x, float y, float z) {
    Mat4 r;
    r.m[12] = x; r.m[13] = y; r.m[14] = z;
    return r;
}

Mat4 Mat4::scaling(float x, float y, float z) {
    Mat4 r;
    r.m[0] = x; r.m[5] = y; r.m[10] = z;
    return r;
}

// A positive angle turns the y axis towards z.
Mat4 Mat4::rotationX(float radians) {
    Mat4 r;
    float c = std::cos(radians), s = std::sin(radians);
    r.m[5] = c; r.m[6] = s; r.m[9] = -s; r.m[10] = c;
    return r;
}

// A positive angle turns the z axis towards x, which is why the minus sign sits in `m[2]` here.
Mat4 Mat4::rotationY(float radians) {
    Mat4 r;
    float c = std::cos(radians), s = std::sin(radians);
    r.m[0] = c; r.m[2] = -s; r.m[8] = s; r.m[10] = c;
    return r;
}

// A positive angle turns the x axis towards y, counter-clockwise when y points up.
Mat4 Mat4::rotationZ(float radians) {
    Mat4 r;
    float c = std::cos(radians), s = std::sin(radians);
    r.m[0] = c; r.m[1] = s; r.m[4] = -s; r.m[5] = c;
    return r;
}

// Maps the box to -1..1 on each axis, with z = -zNear going to -1 and z = -zFar to 1. For left 0
// and right 800, `m[0]` is 0.0025 and `m[12]` is -1, so x = 200 lands at -0.5. The two bounds of
// each pair must differ, as their difference is a divisor.
Mat4 Mat4::orthographic(float left, float right, float bottom, float top, float zNear, float zFar) {
    Mat4 r;
    r.m[0] = 2.0f / (right - left);
    r.m[5] = 2.0f / (top - bottom);
    r.m[10] = -2.0f / (zFar - zNear);
    r.m[12] = -(right + left) / (right - left);
    r.m[13] = -(top + bottom) / (top - bottom);
    r.m[14] = -(zFar + zNear) / (zFar - zNear);
    return r;
}

Mat4 Mat4::perspective(float fieldOfViewYDegrees, float aspect, float zNear, float zFar) {
    Mat4 r;
    float f = 1.0f / std::tan(degreesToRadians(fieldOfViewYDegrees) * 0.5f);
    // The identity's ones must go: `m[15]` has to be 0 here.
    for (float& v : r.m) v = 0.0f;
    r.m[0] = f / aspect;
    r.m[5] = f;
    r.m[10] = (zFar + zNear) / (zNear - zFar);
    // Makes w equal to -z, so the later division by w shrinks distant points. Depth then runs from
    // -1 at zNear to 1 at zFar.
    r.m[11] = -1.0f;
    r.m[14] = 2.0f * zFar * zNear / (zNear - zFar);
    return r;
}

// Builds a view matrix that moves `eye` to the origin and looks down -z. `up` needs neither unit
// length nor a right angle to the view, but it must not be parallel to it, and `eye` must differ
// from `target`; otherwise `s` is zero and the matrix is flat. With the eye at (0, 0, 5), the
// target at the origin and y up, `s` is (1, 0, 0) and the target lands at z = -5.
Mat4 Mat4::lookAt(Vec3 eye, Vec3 target, Vec3 up) {
    auto normalize = [](Vec3 v) {
        float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return len > 0 ? Vec3{v.x / len, v.y / len, v.z / len} : v;
    };
    auto cross = [](Vec3 a, Vec3 b) {
        return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    auto dot = [](Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    Vec3 f = normalize(target - eye);
    Vec3 s = normalize(cross(f, up));
    // `s` and `f` are perpendicular unit vectors, so their product needs no normalizing.
    Vec3 u = cross(s, f);
    Mat4 r;
    r.m[0] = s.x; r.m[4] = s.y; r.m[8] = s.z;
    r.m[1] = u.x; r.m[5] = u.y; r.m[9] = u.z;
    r.m[2] = -f.x; r.m[6] = -f.y; r.m[10] = -f.z;
    r.m[12] = -dot(s, eye);
    r.m[13] = -dot(u, eye);
    r.m[14] = dot(f, eye);
    return r;
}

// Each element is a row of this matrix times a column of `o`. `translation(10, 0, 0) * scaling(2,
// 2, 2)` takes x = 3 to 16: scaled to 6, then moved by 10.
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * o.m[col * 4 + k];
            r.m[col * 4 + row] = sum;
        }
    }
    return r;
}

// Same product as `operator*`, with 24 multiplications instead of 64. `affine` must satisfy
// `isAffine2D()`; this is not checked, and its other elements are simply ignored.
Mat4 Mat4::timesAffine2D(const Mat4& affine) const {
    // The products with the affine side's zeros and ones are left out. operator* sums from +0, so its
    // sums are never -0 and adding a zero product leaves them as they are: the sums below start from
    // +0 too, and every value comes out the same.
    const float* b = affine.m;
    Mat4 r;
    for (int row = 0; row < 4; ++row) {
        const float x = m[row], y = m[4 + row], z = m[8 + row], w = m[12 + row];
        r.m[row] = 0.0f + x * b[0] + y * b[1];
        r.m[4 + row] = 0.0f + x * b[4] + y * b[5];
        // The affine side's third column is (0, 0, 1, 0), so this matrix's own third column passes
        // through.
        r.m[8 + row] = 0.0f + z;
        r.m[12 + row] = 0.0f + x * b[12] + y * b[13] + w;
    }
    return r;
}

// Exact comparison: 0 equals -0, and a matrix holding a NaN does not even equal itself.
bool Mat4::operator==(const Mat4& o) const {
    for (int i = 0; i < 16; ++i)
        if (m[i] != o.m[i]) return false;
    return true;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
    float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // Affine matrices give w = 1 and skip the division. With w = 0 there is no finite point to
    // give, and the undivided values are returned.
    if (w != 0.0f && w != 1.0f) { x /= w; y /= w; z /= w; }
    return {x, y, z};
}

// Treats the point as lying at z = 0 and drops the resulting z.
Vec2 Mat4::transformPoint(Vec2 p) const {
    Vec3 r = transformPoint(Vec3{p.x, p.y, 0.0f});
    return {r.x, r.y};
}

// Inverts by cofactors: `inv` is filled with the transposed cofactors and then divided by the
// determinant. `ok` may be null. A singular matrix yields the identity, which looks like a valid
// answer, so callers that can meet one need `ok`.
Mat4 Mat4::inverted(bool* ok) const {
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Column 0 of the matrix times row 0 of `inv`, reusing cofactors already worked out.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // The limit is absolute: a scaling by 0.00001 on all three axes has a determinant near 1e-15
    // and counts as singular.
    if (std::fabs(det) < 1e-12f) {
        if (ok) *ok = false;
        return Mat4{};
    }
    Mat4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
    if (ok) *ok = true;
    return r;
}

// Returns the upright box around the four transformed corners, since a rotated rectangle is no
// longer a Rect. A 4 by 2 rectangle at the origin, turned 90 degrees by `rotationZ`, gives about x
// -2, y 0, width 2, height 4. At slanted angles the box is larger than the shape.
Rect Mat4::transformRect(const Rect& r) const {
    Vec2 corners[4] = {transformPoint(Vec2{r.minX(), r.minY()}), transformPoint(Vec2{r.maxX(), r.minY()}),
                       transformPoint(Vec2{r.minX(), r.maxY()}), transformPoint(Vec2{r.maxX(), r.maxY()})};
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vec2& c : corners) {
        x0 = std::fmin(x0, c.x); x1 = std::fmax(x1, c.x);
        y0 = std::fmin(y0, c.y); y1 = std::fmax(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Leaves only the x/y part and the x/y translation free, which is the form `timesAffine2D` needs.
// The comparisons are exact, so a z offset or z scale, however slight, fails the test.
bool Mat4::isAffine2D() const {
    return m[2] == 0 && m[3] == 0 && m[6] == 0 && m[7] == 0 && m[8] == 0 && m[9] == 0 && m[10] == 1 &&
           m[11] == 0 && m[14] == 0 && m[15] == 1;
}

}  // namespace brisk
