/*
 * Steps a node through its shake, its touch blocker and its flips on a stage driven by hand. A
 * shake places the node at a random offset from a given centre on each frame until it is stopped.
 * The blocker is a touch listener that belongs to the node and claims touches wherever they land.
 * A flip turns the node in 3D over a set time and then runs a callback, if it was given one.
 */
#include "ui/SmartNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/base/Random.h"
#include "engine/input/TouchListener.h"
#include "tests/src/support/KitStage.h"

namespace {

class SmartNodeTest : public ::testing::Test {
protected:
    SmartNodeTest() {
        // The shake test expects all nine offsets to turn up within 200 frames, and a fixed seed
        // makes that outcome repeat.
        brisk::Random::seed(7);
        node = SmartNode::create();
        stage.scene()->addChild(node);
    }
    kittest::KitStage stage;
    SmartNode* node = nullptr;
};

TEST_F(SmartNodeTest, ShakeOfZeroHoldsTheCentre) {
    node->startShakeNode(0, {30, 40});
    for (int i = 0; i < 5; ++i) {
        stage.frames(1);
        EXPECT_EQ(node->position(), brisk::Vec2(30, 40));
    }
}

TEST_F(SmartNodeTest, ShakeStaysOnWholePointsWithinTheAmplitude) {
    node->startShakeNode(4, {0, 0});
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        stage.frames(1);
        const brisk::Vec2 p = node->position();
        ASSERT_EQ(p.x, std::floor(p.x));
        ASSERT_EQ(p.y, std::floor(p.y));
        ASSERT_LE(std::fabs(p.x), 4.0f);
        ASSERT_LE(std::fabs(p.y), 4.0f);
        seen.insert(static_cast<int>(p.x));
    }
    // Four steps to each side and the centre make nine values. Only x is collected.
    EXPECT_EQ(seen.size(), 9u) << "every offset from -4 to 4 turns up";
}

TEST_F(SmartNodeTest, ANewShakeReplacesTheOldAndStopKeepsThePlace) {
    node->startShakeNode(4, {0, 0});
    // Counted while the first shake runs, so a second shake that added its own entry would show as
    // a larger number.
    const std::size_t entries = stage.stage().ticker().entryCount();
    node->startShakeNode(1, {100, 100});
    EXPECT_EQ(stage.stage().ticker().entryCount(), entries) << "no second schedule";
    stage.frames(3);
    // The node is now within 1 of the new centre, so neither the old centre nor the old amplitude
    // of 4 is in use.
    EXPECT_LE(std::fabs(node->position().x - 100.0f), 1.0f);
    const brisk::Vec2 last = node->position();
    node->stopShakeNode();
    stage.frames(3);
    EXPECT_EQ(node->position(), last);
    EXPECT_FALSE(node->isShaking());
}

TEST_F(SmartNodeTest, BlockerSwallowsTouchesForTheNodesBelow) {
    brisk::Node* below = brisk::Node::create();
    // The order of -1 puts this node under the one that gets the blocker.
    stage.scene()->addChild(below, -1);
    int reached = 0;
    brisk::TouchListener* listener = brisk::TouchListener::create();
    // Returning true claims the touch. Only touches that begin are counted.
    listener->onBegan = [&](brisk::Touch*, brisk::Event*) { ++reached; return true; };
    kittest::KitStage::router().addListener(listener, below);

    // This first touch proves that the listener below works, so the unchanged count later can only
    // come from the blocker.
    stage.touchBegin(1, {10, 10});
    stage.touchEnd(1, {10, 10});
    EXPECT_EQ(reached, 1);
    node->setBlocker();
    brisk::TouchListener* blocker = node->getBlocker();
    node->setBlocker();
    EXPECT_EQ(node->getBlocker(), blocker) << "a second call does nothing";
    stage.touchBegin(2, {500, 900});
    stage.touchEnd(2, {500, 900});
    EXPECT_EQ(reached, 1) << "anywhere on screen, the blocker claims first";
    node->removeFromParent();
    stage.frames(1);
    stage.touchBegin(3, {10, 10});
    EXPECT_EQ(reached, 2) << "the blocker goes with its node";
}

}  // namespace

namespace {

TEST_F(SmartNodeTest, FlipsTurnFromTheirStartAndCallBackAfterwards) {
    int calls = 0;
    node->flipOutUp(0.3f, [&] { ++calls; }, 2);
    EXPECT_EQ(node->rotation3D().x, 0.0f);
    // At 0.2 of 0.3 seconds the turn is under way but not complete, so the callback must not have
    // run yet.
    stage.frames(2, 0.1f);
    EXPECT_EQ(calls, 0);
    EXPECT_LT(node->rotation3D().x, 0.0f);
    stage.frames(3, 0.1f);
    EXPECT_EQ(calls, 1);
    // Two full turns and the closing quarter make -(2 * 360 + 90) = -810 degrees.
    EXPECT_NEAR(node->rotation3D().x, -810.0f, 1e-3f);

    node->flipInLeft(0.2f, nullptr, 5);  // turns only count for the two "out" flips towards up and left
    // A flip in takes its start angle at once, before any frame, and then turns to 0. The null
    // callback is accepted.
    EXPECT_EQ(node->rotation3D(), brisk::Vec3(0, 90, 0));
    stage.frames(3, 0.1f);
    EXPECT_NEAR(node->rotation3D().y, 0.0f, 1e-3f);
    node->flipOutRight(0.2f, [&] { ++calls; }, 3);
    stage.frames(3, 0.1f);
    // The three turns passed in are ignored, or the angle would be 90 + 3 * 360 = 1170.
    EXPECT_NEAR(node->rotation3D().y, 90.0f, 1e-3f);
    EXPECT_EQ(calls, 2);
}

}  // namespace
