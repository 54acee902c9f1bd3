/*
 * Checks matrix inversion, the shortcut for multiplying by a 2D affine matrix, and rotation and
 * normalising of vectors, each against a result known by other means.
 */
#include "engine/math/Mat4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brisk {
namespace {

TEST(Mat4, InverseUndoesCompositeTransform) {
    // The scale differs per axis, so it does not commute with the rotation and an inverse composed
    // in the wrong order would fail.
    Mat4 t = Mat4::translation(10, -4) * Mat4::rotationZ(0.7f) * Mat4::scaling(2, 3);
    bool ok = false;
    Mat4 inv = t.inverted(&ok);
    ASSERT_TRUE(ok);
    Vec2 p{3.5f, -8.0f};
    EXPECT_TRUE(inv.transformPoint(t.transformPoint(p)).nearlyEquals(p));
}

TEST(Mat4, SingularMatrixReportsFailure) {
    // Starts as the opposite of the expected result, so an inversion that never wrote the flag
    // would be caught.
    bool ok = true;
    Mat4::scaling(0, 1).inverted(&ok);
    EXPECT_FALSE(ok);
}

TEST(Mat4, AffineProductMatchesTheFullProductBitForBit) {
    // Left-hand sides flat and turned in perspective; right-hand sides 2D affine with zeros of both
    // signs among their products.
    const Mat4 lefts[] = {Mat4::translation(10, -4) * Mat4::rotationZ(0.7f) * Mat4::scaling(2, -3),
                          Mat4::perspective(60, 0.5625f, 1, 5000) * Mat4::translation(-360, -640, -1108) *
                              Mat4::rotationY(0.3f) * Mat4::rotationX(-1.1f),
                          Mat4::scaling(-1, 0)};
    const Mat4 rights[] = {Mat4::translation(-0.5f, 7.25f) * Mat4::rotationZ(2.9f) * Mat4::scaling(0.3f, -1.7f),
                           Mat4::scaling(0, -2), Mat4::translation(-3, 0) * Mat4::scaling(-1, 1), Mat4::identity()};
    for (const Mat4& left : lefts) {
        for (const Mat4& right : rights) {
            // The shortcut requires a 2D affine right-hand side; the left may be anything,
            // perspective included.
            ASSERT_TRUE(right.isAffine2D());
            const Mat4 full = left * right, affine = left.timesAffine2D(right);
            for (int i = 0; i < 16; ++i) {
                // Zero and negative zero compare equal, so the value check below would miss a
                // wrong sign without this one.
                EXPECT_EQ(std::signbit(full.m[i]), std::signbit(affine.m[i])) << i;
                EXPECT_EQ(full.m[i], affine.m[i]) << i;
            }
        }
    }
}

TEST(Vec2, RotateAboutPivot) {
    // Relative to the pivot the point is (1, 0); a quarter turn makes it (0, 1), and adding the
    // pivot back gives (1, 2).
    Vec2 p = Vec2{2, 1}.rotatedAround(Vec2{1, 1}, kPi / 2);
    EXPECT_TRUE(p.nearlyEquals({1, 2}));
    // A zero vector has no direction and stays zero instead of being divided by its length.
    EXPECT_EQ(Vec2{}.normalized(), Vec2{});
}

}  // namespace
}  // namespace brisk
