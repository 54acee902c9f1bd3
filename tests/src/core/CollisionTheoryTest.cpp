#include "core/CollisionTheory.h"

#include <gtest/gtest.h>

#include "engine/base/Counted.h"
#include "engine/scene/Node.h"

namespace {

using brisk::Rect;
using brisk::Vec2;
using Circle = CollisionTheory::Circle;
using Polygon = CollisionTheory::Polygon;

Polygon square(float x, float y, float side = 1.0f) {
    return Polygon{{Vec2(x, y), Vec2(x + side, y), Vec2(x + side, y + side), Vec2(x, y + side)}};
}

TEST(CollisionTheoryTest, CirclesCollideUpToTouching) {
    EXPECT_TRUE(CollisionTheory::circleCollision({0, 0, 1}, {2, 0, 1}));
    EXPECT_FALSE(CollisionTheory::circleCollision({0, 0, 1}, {2.0001f, 0, 1}));
    EXPECT_TRUE(CollisionTheory::circleCollision({5, 5, 3}, {5, 5, 0}));
}

TEST(CollisionTheoryTest, RectangleAgainstCircle) {
    const CollisionTheory::Rectangle rect{0, 10, 10, 0};
    const struct {
        Circle circle;
        bool collides;
    } cases[] = {
        {{-1, 5, 1}, false},         // touches the left side from outside
        {{-0.999f, 5, 1}, true},
        {{-0.8f, 10.8f, 1}, false},  // beyond the top-left corner, about 1.13 away
        {{-0.6f, 10.6f, 1}, true},   // about 0.85 from the corner
        {{10.8f, 10.8f, 1}, false},  // top right
        {{-0.8f, -0.8f, 1}, false},  // bottom left
        {{10.8f, -0.8f, 1}, false},  // bottom right
        {{10.6f, -0.6f, 1}, true},
        {{5, 5, 0.5f}, true},        // inside
        {{5, 11, 1}, false},         // touches the top from outside
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CollisionTheory::rectangleCircleCollision(rect, c.circle), c.collides)
            << c.circle.x << "," << c.circle.y;
    }
}

TEST(CollisionTheoryTest, GetPolygonKeepsStripOrderTurnedClockwiseAboutTheAnchor) {
    const Polygon p = CollisionTheory::getPolygon(Rect(0, 0, 2, 1), Vec2(0.5f, 0.5f), 90);
    const Vec2 expected[] = {{0.5f, 1.5f}, {0.5f, -0.5f}, {1.5f, 1.5f}, {1.5f, -0.5f}};
    ASSERT_EQ(p.points.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(p.points[i].nearlyEquals(expected[i], 1e-5f)) << i;
    const Polygon unturned = CollisionTheory::getPolygon(Rect(1, 2, 3, 4), Vec2(0, 0), 0);
    EXPECT_EQ(unturned.points[1], Vec2(4, 2));
    EXPECT_EQ(unturned.points[2], Vec2(1, 6));
}

TEST(CollisionTheoryTest, ProjectionsUseTheRawAxis) {
    float min = 0, max = 0;
    CollisionTheory::projectCircle(Vec2(3, 4), Circle{1, 1, 2}, &min, &max);
    EXPECT_FLOAT_EQ(min, 7 - 10);
    EXPECT_FLOAT_EQ(max, 7 + 10);
    CollisionTheory::projectPolygon(Vec2(1, 0), square(2, 3, 4), &min, &max);
    EXPECT_FLOAT_EQ(min, 2);
    EXPECT_FLOAT_EQ(max, 6);
}

TEST(CollisionTheoryTest, PolygonsBySeparatingAxes) {
    EXPECT_TRUE(CollisionTheory::polygonCollision(square(0, 0), square(1, 0)));   // shared edge
    EXPECT_FALSE(CollisionTheory::polygonCollision(square(0, 0), square(2, 2)));
    EXPECT_FALSE(CollisionTheory::polygonCollision(square(2, 2), square(0, 0)));
    EXPECT_TRUE(CollisionTheory::polygonCollision(square(0, 0, 3), square(1, 1)));  // one inside the other
    EXPECT_TRUE(CollisionTheory::polygonCollision(Polygon{}, Polygon{}));
    EXPECT_FALSE(CollisionTheory::polygonCollision(Polygon{}, square(0, 0)));
}

// The corners of getPolygon come in strip order; taken as edges they would give two diagonals and
// miss the rectangle's vertical sides. Here only the missing x axis separates the two shapes.
TEST(CollisionTheoryTest, StripOrderCornersAreTestedOnAllFourSides) {
    const Polygon bar = CollisionTheory::getPolygon(Rect(0, 0, 10, 1), Vec2(0, 0), 0);
    const Polygon diamond{{Vec2(10.1f, 0.5f), Vec2(12, -3), Vec2(13.9f, 0.5f), Vec2(12, 4)}};
    EXPECT_FALSE(CollisionTheory::polygonCollision(bar, diamond));
    EXPECT_FALSE(CollisionTheory::polygonCollision(diamond, bar));
    const Polygon touching{{Vec2(9.9f, 0.5f), Vec2(12, -3), Vec2(13.9f, 0.5f), Vec2(12, 4)}};
    EXPECT_TRUE(CollisionTheory::polygonCollision(bar, touching));
    // A circle just right of the bar, between its corners' reach along the diagonals.
    EXPECT_FALSE(CollisionTheory::polygonCircleCollision(bar, Circle{10.2f, 0.5f, 0.1f}));
    EXPECT_TRUE(CollisionTheory::polygonCircleCollision(bar, Circle{10.05f, 0.5f, 0.1f}));
    // The stored order itself is unchanged.
    EXPECT_EQ(bar.points[1], Vec2(10, 0));
}

TEST(CollisionTheoryTest, PolygonAgainstCircleChecksEdgesAndCorners) {
    EXPECT_TRUE(CollisionTheory::polygonCircleCollision(square(0, 0), Circle{1.5f, 0.5f, 0.5f}));  // touches
    EXPECT_FALSE(CollisionTheory::polygonCircleCollision(square(0, 0), Circle{1.6f, 0.5f, 0.5f}));
    // Beyond a corner: the edge axes overlap, only the corner axis separates.
    EXPECT_FALSE(CollisionTheory::polygonCircleCollision(square(0, 0), Circle{1.6f, 1.6f, 0.8f}));
    EXPECT_TRUE(CollisionTheory::polygonCircleCollision(square(0, 0), Circle{1.5f, 1.5f, 0.8f}));
    EXPECT_TRUE(CollisionTheory::polygonCircleCollision(Polygon{}, Circle{100, 100, 1}));
}

class NodeCollisionTest : public ::testing::Test {
protected:
    brisk::Node* make(float x, float y, float w, float h, float rotation = 0) {
        brisk::Node* node = brisk::Node::create();
        node->setContentSize(brisk::Size(w, h));
        node->setAnchorPoint(Vec2(0.5f, 0.5f));
        node->setPosition(x, y);
        node->setRotation(rotation);
        parent_->addChild(node);
        return node;
    }
    brisk::Retained<brisk::Node> parent_{brisk::Node::create()};
};

TEST_F(NodeCollisionTest, UnrotatedNodesCompareTheirBoundingBoxes) {
    brisk::Node* a = make(0, 0, 10, 10);
    EXPECT_TRUE(CollisionTheory::nodeCollision(a, make(10, 0, 10, 10)));  // boxes share an edge
    EXPECT_FALSE(CollisionTheory::nodeCollision(a, make(10.5f, 0, 10, 10)));
}

TEST_F(NodeCollisionTest, RotatedNodesCompareTheirTurnedCorners) {
    // A diamond (square turned 45 degrees) whose box overlaps the other square's box only at a corner.
    brisk::Node* a = make(0, 0, 10, 10, 45);
    EXPECT_FALSE(CollisionTheory::nodeCollision(a, make(11, 11, 10, 10)));
    EXPECT_TRUE(CollisionTheory::nodeCollision(a, make(7, 7, 10, 10)));
    EXPECT_FALSE(CollisionTheory::nodeCollision(a, nullptr));
}

TEST_F(NodeCollisionTest, ContainsPointInWorldSpace) {
    brisk::Node* a = make(100, 100, 20, 10);
    parent_->setPosition(50, 0);
    EXPECT_TRUE(CollisionTheory::nodeContainsPoint(a, Vec2(150, 100)));
    EXPECT_TRUE(CollisionTheory::nodeContainsPoint(a, Vec2(140, 95)));  // corner
    EXPECT_FALSE(CollisionTheory::nodeContainsPoint(a, Vec2(100, 100)));
}

}  // namespace
