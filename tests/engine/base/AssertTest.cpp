/*
 * Checks what a failed BRISK_ASSERT does in each mode: with a capture in place it returns false
 * and the caller refuses the action, with asserts off it logs its reason, and with asserts on it
 * aborts. The tests for the last two skip themselves in builds where they do not apply.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "engine/base/Assert.h"
#include "engine/base/FrameQueue.h"
#include "engine/base/Log.h"
#include "engine/platform/OffscreenRenderView.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Stage.h"
#include "physics/PhysicsWorld.h"

namespace brisk {
namespace {

TEST(Assert, AHandlerThatReturnsLetsTheCallerRefuseAndGoOn) {
    AssertCapture misuse;
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    EXPECT_TRUE(BRISK_ASSERT(child->parent() == parent, "never reported"));
    EXPECT_FALSE(BRISK_ASSERT(child->parent() == nullptr, "the child of %s", "a parent"));
    // This second addChild reports a misuse and changes nothing, so together with the failed
    // assert above it the count is 2 and the parent still has one child.
    parent->addChild(child);
    EXPECT_EQ(parent->childCount(), 1u);
    EXPECT_EQ(misuse.count(), 2);
    EXPECT_EQ(misuse.messages(), "the child of a parent\nNode: addChild of a node that already has a parent refused\n");
}

TEST(Assert, WithAssertsOffTheReasonIsLogged) {
    if (kAssertsEnabled) GTEST_SKIP() << "asserts abort in this build";
    LogCapture log;
    EXPECT_FALSE(BRISK_ASSERT(1 + 1 == 3, "sums are %s", "sound"));
    EXPECT_TRUE(log.contains("sums are sound"));
}

// Programmer errors abort where asserts are on, naming the misuse.
TEST(AssertDeathTest, MisusesAbortWithTheirReason) {
    if (!kAssertsEnabled) GTEST_SKIP() << "asserts are off in this build";
    // The threadsafe style starts the test program afresh for a death test instead of only
    // forking, which matters when the parent process may already have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* reason;
        std::function<void()> misuse;
    } cases[] = {
        {"to itself", [] {
             Node* node = Node::create();
             node->addChild(node);
         }},
        {"endFrame without beginFrame", [] {
             ASSERT_NE(OffscreenRenderView::sharedForTests(), nullptr);
             Renderer renderer;
             ASSERT_TRUE(renderer.init());
             renderer.endFrame();
         }},
        {"does not own", [] {
             // The group is created in one world and destroyed through the other.
             PhysicsWorld one{{0.0f, -10.0f}};
             PhysicsWorld other{{0.0f, -10.0f}};
             b2CircleShape circle;
             circle.m_radius = 0.3f;
             ParticleGroupSettings settings;
             settings.shape = &circle;
             one.particles().destroyGroup(other.particles().createGroup(settings), false);
         }},
        {"outside the frame thread", [] {
             Stage::resetShared();
             Stage::shared().runFrame();
             std::thread other([] { Node::create()->addChild(Node::create()); });
             other.join();
         }},
    };
    // Each misuse runs in a child process, so one case cannot affect the next; the reason is
    // matched as a pattern within what the child writes to stderr.
    for (const Case& c : cases) EXPECT_DEATH(c.misuse(), c.reason) << c.reason;
}

}  // namespace
}  // namespace brisk
