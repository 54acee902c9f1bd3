#include "engine/math/Mat4.h"

#include <gtest/gtest.h>

namespace brisk {
namespace {

TEST(Mat4, InverseUndoesCompositeTransform) {
    Mat4 t = Mat4::translation(10, -4) * Mat4::rotationZ(0.7f) * Mat4::scaling(2, 3);
    bool ok = false;
    Mat4 inv = t.inverted(&ok);
    ASSERT_TRUE(ok);
    Vec2 p{3.5f, -8.0f};
    EXPECT_TRUE(inv.transformPoint(t.transformPoint(p)).nearlyEquals(p));
}

TEST(Mat4, SingularMatrixReportsFailure) {
    bool ok = true;
    Mat4::scaling(0, 1).inverted(&ok);
    EXPECT_FALSE(ok);
}

TEST(Vec2, RotateAboutPivot) {
    Vec2 p = Vec2{2, 1}.rotatedAround(Vec2{1, 1}, kPi / 2);
    EXPECT_TRUE(p.nearlyEquals({1, 2}));
    EXPECT_EQ(Vec2{}.normalized(), Vec2{});
}

}  // namespace
}  // namespace brisk
