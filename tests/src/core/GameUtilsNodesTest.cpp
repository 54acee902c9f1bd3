/*
 * Drives the node helpers of GameUtils on a running stage: input guards, custom events, automatic
 * rotation, shaking, recursive settings, parent changes and rectangle arithmetic. Input is fed
 * straight into the router, and time passes only when a test calls frame(), so results do not
 * depend on the clock. The stage, the guards and the search paths are shared by the whole process,
 * so the fixture or the test puts them back.
 */
#include "core/GameUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/FrameQueue.h"
#include "engine/input/InputRouter.h"
#include "engine/input/KeyboardListener.h"
#include "engine/input/TouchListener.h"
#include "engine/platform/Files.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"
#include "tests/src/core/CoderTestFolder.h"

namespace {

using brisk::Node;
using brisk::Rect;
using brisk::Vec2;

// The service's node helpers on the real stage: a running scene, real listeners and fixed-dt frames.
class GameUtilsNodes : public ::testing::Test {
protected:
    // The test runs frames itself, so its own thread is registered as the frame thread. The stage
    // is reset before the service is fetched, the guards are switched on in case they were left
    // off, and one frame passes with the new scene before the test body starts.
    void SetUp() override {
        coretest::processWritableFolder();
        brisk::FrameQueue::shared().setFrameThread(std::this_thread::get_id());
        brisk::Stage::resetShared();
        utils = GameUtils::getInstance();
        ASSERT_NE(utils, nullptr);
        utils->setGlobalTouchAndKeyEnabled(true);
        scene = brisk::Scene::create();
        brisk::Stage::shared().runScene(scene);
        frame();
    }
    // The keyboard test ends with touch still disabled, so both guards are enabled again before
    // the stage is reset.
    void TearDown() override {
        utils->setGlobalTouchAndKeyEnabled(true);
        brisk::Stage::resetShared();
    }
    // The step is passed in rather than measured, which makes timed effects repeatable.
    static void frame(float dt = 1.0f / 60.0f) { brisk::Stage::shared().runFrame(dt); }
    static brisk::InputRouter& router() { return brisk::Stage::shared().inputRouter(); }
    Node* addNode() {
        Node* node = Node::create();
        scene->addChild(node);
        return node;
    }
    static void tap(int id) {
        router().handleTouchesBegin({id}, {Vec2(100, 100)});
        router().handleTouchesEnd({id}, {Vec2(100, 100)});
    }

    GameUtils* utils = nullptr;
    brisk::Scene* scene = nullptr;
};

TEST_F(GameUtilsNodes, TouchGuardSwallowsEveryTouchWhileOff) {
    int touches = 0;
    brisk::TouchListener* other = brisk::TouchListener::create();
    // Returning true claims the touch; the counter therefore shows whether the touch got past the
    // guard.
    other->onBegan = [&touches](brisk::Touch*, brisk::Event*) { ++touches; return true; };
    router().addListener(other, -1000);  // asked early, but still after the guard

    tap(1);
    EXPECT_EQ(touches, 1);
    utils->setGlobalTouchEnabled(false);
    EXPECT_FALSE(utils->isGlobalTouchEnabled());
    // Touch and keyboard have separate guards, and turning one off leaves the other alone.
    EXPECT_TRUE(utils->isGlobalKeyboardEnabled());
    tap(2);
    EXPECT_EQ(touches, 1);
    utils->setGlobalTouchEnabled(true);
    tap(3);
    EXPECT_EQ(touches, 2);
}

TEST_F(GameUtilsNodes, KeyboardGuardStopsEveryKeyWhileOff) {
    int keys = 0;
    brisk::KeyboardListener* other = brisk::KeyboardListener::create();
    other->onPressed = [&keys](brisk::KeyCode, brisk::Event*) { ++keys; };
    router().addListener(other, -1000);
    utils->setGlobalTouchAndKeyEnabled(false);
    router().handleKey(brisk::KeyCode::Back, true);
    EXPECT_EQ(keys, 0);
    // Just the keyboard comes back here, which is enough for the key to pass.
    utils->setGlobalKeyboardEnabled(true);
    router().handleKey(brisk::KeyCode::Back, true);
    EXPECT_EQ(keys, 1);
}

// Set-up left both guards enabled, so these calls change nothing and must not add listeners each
// time.
TEST_F(GameUtilsNodes, EnablingAnEnabledGuardMakesNoListener) {
    const std::size_t before = router().listenerCount();
    utils->setGlobalTouchEnabled(true);
    utils->setGlobalKeyboardEnabled(true);
    EXPECT_EQ(router().listenerCount(), before);
}

TEST_F(GameUtilsNodes, GlobalAndEnumEventsReachOnlyTheirOwnListeners) {
    Node* node = addNode();
    std::vector<std::string> seen;
    int payload = 7;
    // The note " data" is added only if the very same pointer arrives, not merely an equal value.
    GameUtils::bindGlobalListener(node, [&](int type, const std::string& text, void* data) {
        seen.push_back("global " + std::to_string(type) + " " + text + (data == &payload ? " data" : ""));
    });
    GameUtils::bindEnumListener(node, [&](int type, int value, const std::string& text, void* data) {
        seen.push_back("enum " + std::to_string(type) + " " + std::to_string(value) + " " + text +
                       (data == &payload ? " data" : ""));
    });
    GameUtils::dispatchGlobalEvent(3, "hello", &payload);
    GameUtils::dispatchEnumEvent(4, 9, "there", &payload);
    // No frame runs in between, so dispatch has to call the listeners at once. A listener that
    // also heard the other kind of event would add a third entry.
    EXPECT_EQ(seen, (std::vector<std::string>{"global 3 hello data", "enum 4 9 there data"}));
}

TEST_F(GameUtilsNodes, UseOnceListenersRunOnceAndLeaveTheUserDataAlone) {
    Node* node = addNode();
    // The node's user data belongs to its owner, so the use-once bookkeeping must not be kept
    // there.
    int ownData = 42;
    node->setUserData(&ownData);
    int first = 0;
    int second = 0;
    GameUtils::bindCustomListenerForUseOnce(node, "ping", [&](brisk::CustomEvent*) { ++first; });
    GameUtils::bindCustomListenerForUseOnce(node, "ping", [&](brisk::CustomEvent*) { ++second; });
    int plain = 0;
    GameUtils::bindCustomListener(node, "ping", [&](brisk::CustomEvent*) { ++plain; });

    GameUtils::dispatchCustomEvent("ping", nullptr);
    // The first dispatch brings the three counters to 1; the second reaches the plain listener
    // alone.
    GameUtils::dispatchCustomEvent("ping", nullptr);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);  // two use-once listeners on one node do not disturb each other
    EXPECT_EQ(plain, 2);
    EXPECT_EQ(node->userData(), &ownData);
}

TEST_F(GameUtilsNodes, AutoRotationTurnsTowardsTheMovement) {
    // The angle is taken from upwards and then reduced by 90, so a move along x gives 90 * pi /
    // 3.14159 - 90, about 0.000076, and a move along y gives -90. The offset is added to that: -90
    // + 30 is -60.
    const struct {
        Vec2 moveTo;
        float offset;
        float expected;
    } cases[] = {
        {{10, 0}, 0.0f, 0.000076f},  // the game's factor 180 / 3.14159 is not exactly 180 / pi
        {{0, 10}, 0.0f, -90.0f},
        {{0, 10}, 30.0f, -60.0f},
        {{0.5f, 0.5f}, 0.0f, 0.0f},  // less than a point along each axis: no turn
    };
    for (const auto& c : cases) {
        Node* node = addNode();
        utils->startAutoRotation(node, c.offset, 0.0f);
        frame();  // the step takes the start position and asks for the effect next frame
        // The move must follow the first frame. Made earlier, it would be taken as the start
        // position and no movement would be seen.
        node->setPosition(c.moveTo);
        for (int i = 0; i < 3; ++i) frame();
        // The tolerance is smaller than 0.000076, so the first row can tell the game's factor from
        // the exact one.
        EXPECT_NEAR(node->rotation(), c.expected, 2e-5f) << c.moveTo.x << "," << c.moveTo.y;
        utils->stopAutoRotation(node);
        EXPECT_FALSE(node->isScheduled(GameUtils::kAutoRotationKey));
    }
}

TEST_F(GameUtilsNodes, ShakeRunsTheShrinkingScales) {
    Node* node = addNode();
    utils->shakeNode(node, 5, 1.0f, 1.2f, 2, 0.1f, true);
    std::vector<float> scales;
    for (int step = 0; step < 4; ++step) {
        // Six frames of 1/60 s make the 0.1 s that one scale step lasts, so each sample falls at
        // the end of a step.
        for (int i = 0; i < 6; ++i) frame(1.0f / 60.0f);
        scales.push_back(node->scale());
    }
    // Around the base of 1.0 the swing goes 0.2 up and 0.1 down, then 0.1 up and back to the base.
    const float expected[] = {1.2f, 0.9f, 1.1f, 1.0f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(scales[i], expected[i], 1e-3f) << i;
    utils->shakeNode(node, 5, 1.0f, 1.2f, 0, 0.1f, true);  // a count of 0 runs nothing
    // The tag given to shakeNode finds its action. Null means that the finished shake is gone and
    // that a count of 0 started no other.
    EXPECT_EQ(node->actionByTag(5), nullptr);
}

TEST_F(GameUtilsNodes, RecursiveSettingsReachEveryDescendant) {
    Node* root = addNode();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    root->addChild(child);
    child->addChild(grandchild);
    utils->setGlobalZOrderRecursively(root, 4.0f);
    utils->setCascadeOpacityEnabledRecursively(root, true);
    utils->pauseRecursively(root);
    // The helpers were called on the root alone, so the grandchild shows that they go deeper than
    // direct children.
    for (Node* n : {root, child, grandchild}) {
        EXPECT_EQ(n->globalZOrder(), 4.0f);
        EXPECT_TRUE(n->isCascadeOpacityEnabled());
        EXPECT_TRUE(n->isPaused());
    }
    utils->resumeRecursively(root);
    EXPECT_FALSE(grandchild->isPaused());
}

TEST_F(GameUtilsNodes, ChangingParentCanKeepTheScreenPosition) {
    Node* from = addNode();
    from->setPosition(100, 50);
    Node* to = addNode();
    to->setPosition(-20, 10);
    to->setScale(2.0f);
    Node* node = Node::create();
    node->setPosition(10, 10);
    from->addChild(node);
    // The node is at (110, 60) in the world. Seen from the new parent, that is (110 + 20) / 2 = 65
    // and (60 - 10) / 2 = 25.
    EXPECT_TRUE(utils->convertNodePosToOtherNodePosSystem(node, to).nearlyEquals(Vec2(65, 25)));
    utils->changeNodeParent(node, to, true, true);
    EXPECT_EQ(node->parent(), to);
    // Back in world coordinates, 65 * 2 - 20 is 110 and 25 * 2 + 10 is 60, so the node has not
    // moved on screen.
    EXPECT_TRUE(to->nodeToWorldSpace(node->position()).nearlyEquals(Vec2(110, 60)));
}

TEST_F(GameUtilsNodes, WorldBoxesAndRectangleHelpers) {
    Node* node = addNode();
    node->setContentSize(brisk::Size(10, 20));
    node->setPosition(5, 5);
    node->setScale(2.0f);
    // With false the node's scale counts and 10 x 20 becomes 20 x 40; with true the plain content
    // size is used.
    EXPECT_EQ(utils->getWorldBoundingBox(node, false), Rect(5, 5, 20, 40));
    EXPECT_EQ(utils->getWorldBoundingBox(node, true), Rect(5, 5, 10, 20));
    // The inner corner is scaled and then moved: 5 + 1 * 2 = 7, with sides of 2 * 2 = 4.
    EXPECT_EQ(utils->convertToWorldBoundingBox(node, Rect(1, 1, 2, 2), false), Rect(7, 7, 4, 4));
    // Rectangles that do not meet give negative sides, not an empty rectangle: the left edge is
    // 20, the right edge is 10, and 10 - 20 is -10. Callers must check the sign.
    EXPECT_EQ(utils->getIntersectionByTwoRects(Rect(0, 0, 10, 10), Rect(20, 20, 5, 5)), Rect(20, 20, -10, -10));
    EXPECT_EQ(utils->getIntersectionByTwoRects(Rect(0, 0, 10, 10), Rect(5, 2, 10, 3)), Rect(5, 2, 5, 3));
    // The points may be any two opposite corners; the smaller x and y become the origin.
    EXPECT_EQ(utils->makeRectWithTwoPoints(Vec2(5, 1), Vec2(2, 4)), Rect(2, 1, 3, 3));
}

TEST_F(GameUtilsNodes, SearchPathGoesToTheTopEvenWhenPresent) {
    const std::vector<std::string> saved = brisk::Files::shared().searchPaths();
    brisk::Files::shared().setSearchPaths({"/tmp/a/", "/tmp/b/"});
    utils->insertSearchPathToTop("/tmp/b/");
    const std::vector<std::string> now = brisk::Files::shared().searchPaths();
    // The shared paths are restored before the checks, because a failing ASSERT leaves the test at
    // once.
    brisk::Files::shared().setSearchPaths(saved);
    // Two paths were set and one is inserted. The count of 3 shows that the earlier entry stays in
    // the list as well.
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now.front(), "/tmp/b/");
}

}  // namespace
