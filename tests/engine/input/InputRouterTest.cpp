/*
 * Feeds raw touches, keys, acceleration samples and custom events into the stage's input router
 * and checks which listeners hear them, and in what order. Listeners attach either to a node,
 * which places them by drawing order, or to a fixed non-zero priority around the scene graph. Most
 * touch tests register logging listeners that write to one shared log, send a tap and compare the
 * whole log, so a missing, extra or misplaced call fails. A touch has to begin before it can move,
 * end or be cancelled, and only listeners that claimed its beginning hear the rest.
 */
#include "engine/input/InputRouter.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/input/AccelerationListener.h"
#include "engine/input/CustomListener.h"
#include "engine/input/KeyboardListener.h"
#include "engine/input/TouchListener.h"
#include "engine/base/Assert.h"
#include "engine/base/Log.h"
#include "tests/engine/StageFixture.h"

namespace brisk {
namespace {

// The log lives in the fixture because callbacks of several listeners append to it; tests clear it
// between taps when they want to compare one tap alone.
class InputRouterTest : public StageFixture {
protected:
    InputRouter& router() { return stage().inputRouter(); }

    // A listener that logs "<name> <phase>" and claims when `claims` says so.
    TouchListener* logger(const std::string& name, bool claims = true, bool swallow = false) {
        TouchListener* listener = TouchListener::create();
        listener->setSwallowTouches(swallow);
        // The name is captured by value since the callbacks run long after this helper has
        // returned, while the log is reached through the fixture.
        listener->onBegan = [this, name, claims](Touch*, Event*) {
            log.push_back(name + " began");
            return claims;
        };
        listener->onMoved = [this, name](Touch*, Event*) { log.push_back(name + " moved"); };
        listener->onEnded = [this, name](Touch*, Event*) { log.push_back(name + " ended"); };
        listener->onCancelled = [this, name](Touch*, Event*) { log.push_back(name + " cancelled"); };
        return listener;
    }

    Node* addNode(Node* parent, int z = 0) {
        Node* node = Node::create();
        parent->addChild(node, z);
        return node;
    }

    // Begins and ends at the same point with no move between. A listener that declines therefore
    // logs only "began", and one that claims logs "began" and "ended". The id can be reused for
    // the next tap because the end releases the touch.
    void tap(int id = 1, Vec2 at = {10, 10}) {
        router().handleTouchesBegin({id}, {at});
        router().handleTouchesEnd({id}, {at});
    }

    std::vector<std::string> log;
};

// All four listeners decline, so the touch travels through the whole order and the log shows that
// order complete.
TEST_F(InputRouterTest, SceneGraphListenersAreAskedFrontMostFirst) {
    Scene* scene = runNewScene();
    Node* back = addNode(scene, 0);
    Node* behindBack = addNode(back, -1);  // drawn before its parent, so asked after it
    Node* front = addNode(scene, 1);
    Node* hidden = addNode(front, 5);
    hidden->setVisible(false);  // hidden nodes still take touches
    router().addListener(logger("back", false), back);
    router().addListener(logger("behindBack", false), behindBack);
    router().addListener(logger("front", false), front);
    router().addListener(logger("hidden", false), hidden);
    // The order is the reverse of drawing: hidden is a child of front and drawn over it, front has
    // a higher z than back, and behindBack with z -1 lies under its own parent.
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"hidden began", "front began", "back began", "behindBack began"}));

    // A higher global z draws later, so it comes first whatever the tree says.
    log.clear();
    // The other nodes keep their global z, so 1 lifts behindBack above front and hidden although
    // its local z is still -1.
    behindBack->setGlobalZOrder(1.0f);
    tap();
    EXPECT_EQ(log.front(), "behindBack began");
}

// Negative priorities run before the scene graph and positive ones after it. Equal priorities keep
// the order of registration, which is why "minus1 later" follows "minus1" even though other
// listeners were added between them.
TEST_F(InputRouterTest, FixedPrioritiesWrapTheSceneGraphListenersLowerFirst) {
    Scene* scene = runNewScene();
    router().addListener(logger("plus2", false), 2);
    router().addListener(logger("minus1", false), -1);
    router().addListener(logger("graph", false), scene);
    router().addListener(logger("plus1", false), 1);
    // The smallest int checks the extreme of the range: a comparison that subtracted priorities
    // would overflow here.
    router().addListener(logger("lowest", false), std::numeric_limits<int>::min());
    router().addListener(logger("minus1 later", false), -1);
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"lowest began", "minus1 began", "minus1 later began", "graph began",
                                             "plus1 began", "plus2 began"}));
}

// The back listener declines, so it logs "began" and is left out of the move and the end. The
// front one claims without swallowing, which still lets the listeners below be asked.
TEST_F(InputRouterTest, OnlyClaimersGetTheRestOfTheTouchAndSwallowingStopsTheOthers) {
    Scene* scene = runNewScene();
    Node* front = addNode(scene, 1);
    Node* back = addNode(scene, 0);
    TouchListener* frontListener = logger("front", true, false);
    router().addListener(frontListener, front);
    router().addListener(logger("back", false), back);
    router().addListener(logger("last", true), 5);
    router().handleTouchesBegin({1}, {{10, 10}});
    router().handleTouchesMove({1}, {{12, 10}});
    router().handleTouchesEnd({1}, {{12, 10}});
    EXPECT_EQ(log, (std::vector<std::string>{"front began", "back began", "last began", "front moved", "last moved",
                                             "front ended", "last ended"}));

    // Swallowing may be turned on after registration.
    log.clear();
    // The flag is read when a touch is dispatched, not when the listener is added. With it set,
    // the claim by front keeps the second touch from back and from last, so neither logs a
    // "began".
    frontListener->setSwallowTouches(true);
    router().handleTouchesBegin({2}, {{10, 10}});
    router().handleTouchesCancel({2}, {{10, 10}});
    EXPECT_EQ(log, (std::vector<std::string>{"front began", "front cancelled"}));
    // Both the ended and the cancelled finger must have been released, or active touches would
    // pile up.
    EXPECT_EQ(router().activeTouchCount(), 0u);
}

TEST_F(InputRouterTest, AListenerForAnOwnerSwallowsWhatItClaimsAndEndsACancelledTouch) {
    // The owner has handlers for began, moved and ended but none for cancelled;
    // createSwallowingFor routes a cancelled touch to onTouchEnded, so the owner can finish its
    // work in one place.
    struct Owner {
        bool onTouchBegan(Touch* touch, Event*) {
            log.push_back("began " + std::to_string(touch->id()));
            return touch->id() != 3;  // the owner leaves finger 3 alone
        }
        void onTouchMoved(Touch*, Event*) { log.push_back("moved"); }
        void onTouchEnded(Touch*, Event*) { log.push_back("ended"); }
        std::vector<std::string> log;
    } owner;
    Scene* scene = runNewScene();
    TouchListener* listener = TouchListener::createSwallowingFor(&owner);
    ASSERT_NE(listener, nullptr);
    router().addListener(listener, addNode(scene, 1));
    router().addListener(logger("below", true), addNode(scene, 0));
    router().handleTouchesBegin({1}, {{10, 10}});
    router().handleTouchesMove({1}, {{12, 10}});
    router().handleTouchesCancel({1}, {{12, 10}});
    // The owner returns false for finger 3, so nothing is swallowed and the listener below gets
    // the whole tap. Finger 1 was claimed and never reached it.
    tap(3);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"began 1", "moved", "ended", "began 3"}));
    EXPECT_EQ(log, (std::vector<std::string>{"below began", "below ended"}));  // finger 3 only
}

// A blocker claims every finger before the listeners below it, and lets them through once disabled.
TEST_F(InputRouterTest, ABlockingListenerKeepsEveryTouchFromTheListenersBelow) {
    Scene* scene = runNewScene();
    TouchListener* blocker = TouchListener::createBlocking();
    ASSERT_NE(blocker, nullptr);
    router().addListener(blocker, addNode(scene, 1));
    router().addListener(logger("below", true), addNode(scene, 0));
    // Two different fingers are used so that claiming the first one cannot be mistaken for
    // blocking all of them.
    tap(1);
    tap(2);
    EXPECT_TRUE(log.empty());
    blocker->setEnabled(false);
    tap(3);
    EXPECT_EQ(log, (std::vector<std::string>{"below began", "below ended"}));
}

// Four separate reasons silence a listener here: its node left the scene, its node is paused, its
// node never had a parent, or the listener itself is disabled. Each would log if its own rule
// failed, since all of them claim.
TEST_F(InputRouterTest, ListenersOfNodesOutsideTheRunningScenePausedOrDisabledDoNotFire) {
    Scene* scene = runNewScene();
    Node* leaving = addNode(scene);
    Node* paused = addNode(scene);
    Node* loose = Node::create();
    TouchListener* disabled = logger("disabled");
    router().addListener(logger("leaving"), leaving);
    router().addListener(logger("paused"), paused);
    router().addListener(logger("loose"), loose);
    router().addListener(disabled, scene);
    // Holds the node across removeFromParent so that it, and with it its listener, still exists
    // when it is added back below.
    Retained<Node> keep(leaving);
    leaving->removeFromParent();
    paused->pause();
    disabled->setEnabled(false);
    tap();
    EXPECT_TRUE(log.empty());
    // Listeners stay registered and come back with their node.
    scene->addChild(leaving);
    // Only the node that returned is heard; the paused, loose and disabled listeners are still
    // silent for their own reasons.
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"leaving began", "leaving ended"}));
}

// Three taps give three pairs of log entries. The first still goes to the lower scene because the
// push is pending, the second goes to the upper scene, and the third comes after the pop has taken
// effect in a frame. A listener may be added to a scene before that scene runs, as "above" is.
TEST_F(InputRouterTest, ListenersOfACoveredSceneWaitUntilItIsOnTopAgain) {
    Scene* below = runNewScene();
    router().addListener(logger("below"), below);
    Scene* above = Scene::create();
    router().addListener(logger("above"), above);
    stage().pushScene(above);
    tap();  // the push takes effect with the next frame
    runFrames(1);
    tap();
    stage().popScene();
    runFrames(1);
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"below began", "below ended", "above began", "above ended",
                                             "below began", "below ended"}));
}

// Changes made by a callback must not upset the dispatch in progress. Removals count at once,
// additions wait for the next touch, and a replaced callback is used if its listener has not been
// reached yet.
TEST_F(InputRouterTest, ListenersMayBeRemovedAddedAndReplacedDuringDispatch) {
    Scene* scene = runNewScene();
    Node* front = addNode(scene, 2);
    Node* middle = addNode(scene, 1);
    Node* back = addNode(scene, 0);
    TouchListener* frontListener = TouchListener::create();
    TouchListener* middleListener = logger("middle", false);
    TouchListener* backListener = logger("back", false);
    frontListener->onBegan = [&](Touch*, Event*) {
        log.push_back("front began");
        router().removeListener(middleListener);  // later in this very dispatch
        // The callback goes on using its captures after removing its own listener, so the router
        // has to keep the listener alive until the callback returns.
        router().removeListener(frontListener);   // itself
        router().addListener(logger("added", false), front);  // joins from the next touch
        backListener->onBegan = [&](Touch*, Event*) {
            log.push_back("back replaced");
            return false;
        };
        return false;
    };
    router().addListener(frontListener, front);
    router().addListener(middleListener, middle);
    router().addListener(backListener, back);
    tap();
    // The middle listener was removed before its turn and is skipped, "added" is not asked yet,
    // and back already runs its new callback.
    EXPECT_EQ(log, (std::vector<std::string>{"front began", "back replaced"}));
    log.clear();
    tap();
    // The second touch finds the front listener gone and "added" in its place on the same node.
    EXPECT_EQ(log, (std::vector<std::string>{"added began", "back replaced"}));
}

TEST_F(InputRouterTest, ACallbackMayRemoveItsOwnNodeAndDestroyedNodesTakeTheirListenersAlong) {
    Scene* scene = runNewScene();
    Node* node = addNode(scene);
    // Releases what creation still holds, so that the scene is the node's only owner and removing
    // it in the callback really destroys it.
    drain();
    TouchListener* listener = logger("node");
    listener->onBegan = [&, node](Touch*, Event*) {
        node->removeFromParent();  // the last reference, and the listener's too
        // Runs after the node has been dropped and still reaches the fixture through the closure,
        // so the listener must outlive its own callback. It claims the touch, yet no "node ended"
        // follows because the listener is gone by then.
        log.push_back("removed");
        return true;
    };
    router().addListener(listener, node);
    EXPECT_EQ(router().listenerCount(), 1u);
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"removed"}));
    EXPECT_EQ(router().listenerCount(), 0u);
}

// Both frame sides are 1.5 times the design size, so ShowAll leaves no borders. A view pixel is
// divided by 1.5 and its y is flipped: (150, 300) becomes (100, 1280 - 200) = (100, 1080).
TEST_F(InputRouterTest, EachFingerIsOneTouchWithLocationsInScenePointsAndViewPixels) {
    stage().setFrameSize(Size{1080, 1920});
    stage().setDesignResolution(Size{720, 1280}, ResolutionPolicy::ShowAll);
    Scene* scene = runNewScene();
    // The pointers are compared and read while the fingers are still down. The router keeps one
    // Touch object per finger, so a move arrives with the same pointer as the beginning.
    std::vector<Touch*> began;
    Touch* moved = nullptr;
    TouchListener* listener = TouchListener::create();
    listener->onBegan = [&](Touch* touch, Event*) {
        began.push_back(touch);
        return true;
    };
    listener->onMoved = [&](Touch* touch, Event*) { moved = touch; };
    router().addListener(listener, scene);
    router().handleTouchesBegin({7, 9}, {{0, 1920}, {150, 300}});
    // Only finger 9 moves, hence moved must be the second touch. Its view position (300, 600)
    // becomes (200, 880), which is (100, -200) away from the start.
    router().handleTouchesMove({9}, {{300, 600}});
    ASSERT_EQ(began.size(), 2u);
    EXPECT_NE(began[0], began[1]);
    EXPECT_EQ(moved, began[1]);
    EXPECT_EQ(began[0]->id(), 7);
    EXPECT_EQ(began[0]->location(), (Vec2{0, 0}));  // the view's lower-left corner
    EXPECT_EQ(moved->id(), 9);
    EXPECT_EQ(moved->startLocation(), (Vec2{100, 1080}));
    EXPECT_EQ(moved->previousLocation(), (Vec2{100, 1080}));
    EXPECT_EQ(moved->location(), (Vec2{200, 880}));
    EXPECT_EQ(moved->delta(), (Vec2{100, -200}));
    EXPECT_EQ(moved->locationInView(), (Vec2{300, 600}));
    EXPECT_EQ(moved->startLocationInView(), (Vec2{150, 300}));
    Node* child = addNode(scene);
    child->setPosition(50, 80);
    // The child sits at (50, 80) in the scene, so (200, 880) is (150, 800) in its own space.
    EXPECT_EQ(child->touchToNodeSpace(*moved), (Vec2{150, 800}));
    router().handleTouchesEnd({7, 9}, {{0, 1920}, {300, 600}});
    EXPECT_EQ(router().activeTouchCount(), 0u);
}

// Frame and design size are equal, so scaling plays no part and the listener sees what the router
// let in.
TEST_F(InputRouterTest, TouchCoordinatesFromTheHostAreClampedToASaneRangeAsTheyEnter) {
    stage().setFrameSize(Size{720, 1280});
    stage().setDesignResolution(Size{720, 1280}, ResolutionPolicy::ShowAll);
    Scene* scene = runNewScene();
    std::vector<Vec2> seen;
    TouchListener* listener = TouchListener::create();
    listener->onBegan = [&](Touch* touch, Event*) {
        seen.push_back(touch->locationInView());
        return true;
    };
    listener->onMoved = [&](Touch* touch, Event*) { seen.push_back(touch->locationInView()); };
    router().addListener(listener, scene);
    const float inf = std::numeric_limits<float>::infinity();
    const float reach = InputRouter::kTouchReach;
    // These values are finite but close to the largest float, so a check for infinity alone would
    // let them pass and later arithmetic could overflow.
    router().handleTouchesBegin({1}, {{3e38f, -3e38f}});
    router().handleTouchesMove({1}, {{std::numeric_limits<float>::quiet_NaN(), -inf}});
    router().handleTouchesMove({1}, {{inf, 640.0f}});
    // Each axis is treated by itself: values beyond the reach stop at its edge with their sign
    // kept, NaN becomes 0, and 640 passes unchanged next to a clamped x. NaN never equals itself,
    // so one that slipped through would fail the comparison.
    const std::vector<Vec2> expected = {{reach, -reach}, {0.0f, -reach}, {reach, 640.0f}};
    EXPECT_EQ(seen, expected);
    router().handleTouchesEnd({1}, {{0, 0}});
}

// The guard has the lowest fixed priority and therefore hears each press before the page, whose
// listener belongs to the scene.
TEST_F(InputRouterTest, KeysGoToKeyboardListenersUntilPropagationStops) {
    Scene* scene = runNewScene();
    std::vector<std::string> keys;
    KeyboardListener* guard = KeyboardListener::create();
    bool guarding = false;
    guard->onPressed = [&](KeyCode key, Event* event) {
        keys.push_back("guard " + std::to_string(static_cast<int>(key)));
        if (guarding) event->stopPropagation();
    };
    KeyboardListener* page = KeyboardListener::create();
    page->onPressed = [&](KeyCode key, Event*) { keys.push_back(key == KeyCode::Back ? "page back" : "page other"); };
    page->onReleased = [&](KeyCode, Event*) { keys.push_back("page released"); };
    router().addListener(guard, std::numeric_limits<int>::min());
    router().addListener(page, scene);
    router().handleKey(KeyCode::Back, true);
    // The guard has no release callback, so the release adds only "page released"; an unset
    // callback is simply passed over.
    router().handleKey(KeyCode::Back, false);
    // From here the guard stops propagation, and the last press ends with its own entry and never
    // reaches the page.
    guarding = true;
    router().handleKey(KeyCode::Back, true);
    std::string guardBack = "guard " + std::to_string(static_cast<int>(KeyCode::Back));
    EXPECT_EQ(keys, (std::vector<std::string>{guardBack, "page back", "page released", guardBack}));
}

// The samples carry different x values so that the result tells which one arrived. The
// accelerometer starts off, so 0.5 is dropped, 0.25 is delivered, and 0.75 is dropped after it is
// switched off again.
TEST_F(InputRouterTest, AccelerationArrivesOnlyWhileTheAccelerometerIsOn) {
    Scene* scene = runNewScene();
    std::vector<double> xs;
    router().addListener(AccelerationListener::create([&](const Acceleration& a, Event*) { xs.push_back(a.x); }), scene);
    router().handleAcceleration({0.5, 0, -1, 1.0});
    router().setAccelerometerEnabled(true);
    router().handleAcceleration({0.25, 0.1, -1, 2.0});
    router().setAccelerometerEnabled(false);
    router().handleAcceleration({0.75, 0, -1, 3.0});
    EXPECT_EQ(xs, (std::vector<double>{0.25}));
}

// Listeners are chosen by name whether they have a priority or a node. An event that nobody
// listens for does nothing.
TEST_F(InputRouterTest, CustomEventsReachListenersOfTheirNameWithTheData) {
    Scene* scene = runNewScene();
    int payload = 42;
    std::vector<std::string> seen;
    router().addListener(CustomListener::create("refresh", [&](CustomEvent* e) {
                             // The event carries an untyped pointer, so sender and listener must
                             // agree on its type, here int, and the pointed-to value has to be
                             // alive during the dispatch.
                             seen.push_back(e->name() + " " + std::to_string(*static_cast<int*>(e->data())));
                         }),
                         1);
    router().addListener(CustomListener::create("other", [&](CustomEvent*) { seen.push_back("other"); }), scene);
    router().dispatchCustomEvent("refresh", &payload);
    router().dispatchCustomEvent("nobody");
    EXPECT_EQ(seen, (std::vector<std::string>{"refresh 42"}));
    router().removeCustomListeners("refresh");
    router().dispatchCustomEvent("refresh", &payload);
    // Still 1 from the first dispatch: the listener was removed by name and the second "refresh"
    // found nobody.
    EXPECT_EQ(seen.size(), 1u);
    // An empty name with no callback creates no listener at all.
    EXPECT_EQ(CustomListener::create("", nullptr), nullptr);
}

TEST_F(InputRouterTest, RegistrationErrorsAreRefused) {
    LogCapture capture;
    Scene* scene = runNewScene();
    TouchListener* listener = logger("x");
    // Priority 0 is refused, as are a missing node and a missing listener. None of these leaves a
    // registration behind, so the same listener can still be added properly below.
    router().addListener(listener, 0);
    router().addListener(listener, static_cast<Node*>(nullptr));
    router().addListener(static_cast<Listener*>(nullptr), scene);
    EXPECT_EQ(router().listenerCount(), 0u);
    router().addListener(listener, scene);
    AssertCapture misuse;
    // A listener may be registered only once. The second attempt raises an assertion, which is
    // captured here, and the first registration stays as it was.
    router().addListener(listener, 3);
    EXPECT_EQ(router().listenerCount(), 1u);
    EXPECT_TRUE(misuse.contains("already registered"));
}

}  // namespace
}  // namespace brisk
