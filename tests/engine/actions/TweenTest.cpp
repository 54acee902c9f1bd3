/*
 * Runs each tween and jump on a node with a known starting look and compares its look halfway and
 * at the end. A table row supplies a factory for the action and the two expected looks, each
 * written as a change from base(). Properties the action should leave alone are compared too, so a
 * stray change to them also fails. Reversal is checked on actions with no node, and blinking by
 * counting hidden frames.
 */
#include "engine/actions/Tween.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/actions/Blink.h"
#include "engine/actions/Jump.h"
#include "tests/engine/StageFixture.h"

namespace brisk {
namespace {

// Thirty of these steps make 0.5 s and sixty make 1 s, which is how the tests reach the middle and
// the end.
constexpr float kStep = 1.0f / 60.0f;

// What a node looks like, for comparing end and middle states.
struct Look {
    Vec2 position;
    Vec2 scale{1, 1};
    float rotation = 0;
    Vec3 rotation3D;
    int opacity = 255;
    Rgb8 color;
};

Look lookOf(const Node* node) {
    return {node->position(), {node->scaleX(), node->scaleY()}, node->rotation(), node->rotation3D(),
            node->opacity(), node->color()};
}

void expectLook(const Look& actual, const Look& expected, const std::string& what) {
    EXPECT_TRUE(actual.position.nearlyEquals(expected.position, 1e-3f))
        << what << " position " << actual.position.x << "," << actual.position.y;
    EXPECT_TRUE(actual.scale.nearlyEquals(expected.scale, 1e-4f)) << what << " scale";
    EXPECT_NEAR(actual.rotation, expected.rotation, 1e-3f) << what << " rotation";
    EXPECT_NEAR(actual.rotation3D.x, expected.rotation3D.x, 1e-3f) << what << " rotation x";
    EXPECT_NEAR(actual.rotation3D.y, expected.rotation3D.y, 1e-3f) << what << " rotation y";
    // Opacity and colour are whole numbers compared exactly, so rounding matters: fadeIn from 200
    // to 255 is at 227.5 halfway and must read 228.
    EXPECT_EQ(actual.opacity, expected.opacity) << what << " opacity";
    EXPECT_EQ(actual.color, expected.color) << what << " colour";
}

struct TweenCase {
    const char* name;
    // A factory, so that the action is created inside the running test and not when the table is
    // built.
    std::function<Action*()> make;  // a 1-second action on a node at (10, 20), scale 2, rotation 30,
                                    // opacity 200, colour (100, 100, 100)
    Look middle;                    // after 0.5 s
    Look end;                       // after 1 s
};

// Must match the values the test sets on the node, since the rows state only what differs from it.
Look base() { return {{10, 20}, {2, 2}, 30, {0, 0, 30}, 200, {100, 100, 100}}; }
Look with(std::function<void(Look&)> change) {
    Look look = base();
    change(look);
    return look;
}

// StageFixture already brings in the test base class, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class TweenTest : public StageFixture, public ::testing::WithParamInterface<TweenCase> {};

TEST_P(TweenTest, ReachesTheMiddleHalfWayAndTheExactEndState) {
    const TweenCase& c = GetParam();
    Scene* scene = runNewScene();
    Node* node = Node::create();
    scene->addChild(node);
    node->setPosition(10, 20);
    node->setScale(2);
    node->setRotation(30);
    node->setOpacity(200);
    node->setColor(Rgb8{100, 100, 100});
    node->runAction(c.make());
    runFrames(30, kStep);
    expectLook(lookOf(node), c.middle, std::string(c.name) + " middle");
    runFrames(30, kStep);
    expectLook(lookOf(node), c.end, std::string(c.name) + " end");
    EXPECT_EQ(node->runningActionCount(), 0u) << c.name;
}

// Expected values follow from the starting look. scaleBy multiplies, so scale 2 by 3 ends at 6 and
// passes 4. rotateTo 330 from 30 turns 60 degrees back through 0 to -30, not 300 forward. tintBy
// changes green from 100 by -200, which reaches 0 by halfway and is held there, not wrapped.
// jumpTo adds its height to the straight path: halfway from (10, 20) to (0, 0) is (5, 10), and 40
// more gives (5, 50).
INSTANTIATE_TEST_SUITE_P(
    Table, TweenTest,
    ::testing::Values(
        TweenCase{"moveTo", [] { return Tween::moveTo(1, {110, 220}); },
                  with([](Look& l) { l.position = {60, 120}; }), with([](Look& l) { l.position = {110, 220}; })},
        TweenCase{"moveBy", [] { return Tween::moveBy(1, {-10, 100}); },
                  with([](Look& l) { l.position = {5, 70}; }), with([](Look& l) { l.position = {0, 120}; })},
        TweenCase{"scaleTo", [] { return Tween::scaleTo(1, 1, 4); },
                  with([](Look& l) { l.scale = {1.5f, 3}; }), with([](Look& l) { l.scale = {1, 4}; })},
        TweenCase{"scaleBy", [] { return Tween::scaleBy(1, 3); },
                  with([](Look& l) { l.scale = {4, 4}; }), with([](Look& l) { l.scale = {6, 6}; })},
        TweenCase{"rotateBy", [] { return Tween::rotateBy(1, 120); },
                  with([](Look& l) { l.rotation = 90; l.rotation3D.z = 90; }),
                  with([](Look& l) { l.rotation = 150; l.rotation3D.z = 150; })},
        TweenCase{"rotateTo short way", [] { return Tween::rotateTo(1, 330); },
                  with([](Look& l) { l.rotation = 0; l.rotation3D.z = 0; }),
                  with([](Look& l) { l.rotation = -30; l.rotation3D.z = -30; })},
        TweenCase{"rotate3D by", [] { return Tween::rotateBy(1, Vec3{0, 180, 0}); },
                  with([](Look& l) { l.rotation3D.y = 90; }), with([](Look& l) { l.rotation3D.y = 180; })},
        TweenCase{"rotate3D to", [] { return Tween::rotateTo(1, Vec3{90, 0, 0}); },
                  with([](Look& l) { l.rotation3D = {45, 0, 15}; l.rotation = 15; }),
                  with([](Look& l) { l.rotation3D = {90, 0, 0}; l.rotation = 0; })},
        TweenCase{"fadeOut", [] { return Tween::fadeOut(1); },
                  with([](Look& l) { l.opacity = 100; }), with([](Look& l) { l.opacity = 0; })},
        TweenCase{"fadeIn", [] { return Tween::fadeIn(1); },
                  with([](Look& l) { l.opacity = 228; }), with([](Look& l) { l.opacity = 255; })},
        TweenCase{"tintTo", [] { return Tween::tintTo(1, Rgb8{200, 0, 100}); },
                  with([](Look& l) { l.color = {150, 50, 100}; }), with([](Look& l) { l.color = {200, 0, 100}; })},
        TweenCase{"tintBy", [] { return Tween::tintBy(1, 100, -200, 0); },
                  with([](Look& l) { l.color = {150, 0, 100}; }), with([](Look& l) { l.color = {200, 0, 100}; })},
        TweenCase{"jumpBy", [] { return Jump::by(1, {100, 0}, 50, 1); },
                  with([](Look& l) { l.position = {60, 70}; }), with([](Look& l) { l.position = {110, 20}; })},
        TweenCase{"jumpTo", [] { return Jump::to(1, {0, 0}, 40, 1); },
                  with([](Look& l) { l.position = {5, 50}; }), with([](Look& l) { l.position = {0, 0}; })}),
    [](const ::testing::TestParamInfo<TweenCase>& param) {
        // Test names may hold only letters, digits and underscores, so "rotateTo short way"
        // becomes rotateTo_short_way.
        std::string name = param.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST(TweenReverse, ByKindsReverseAndToKindsMostlyDoNot) {
    // There is no fixture here, so the test supplies its own pool for the actions it creates.
    DrainPool pool;
    EXPECT_EQ(Tween::moveTo(1, {1, 1})->reverse(), nullptr);
    Tween* back = Tween::moveBy(1, {3, -4})->reverse();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mode(), Tween::Mode::By);
    Tween* fadeBack = Tween::fadeIn(2)->reverse();
    ASSERT_NE(fadeBack, nullptr);
    EXPECT_FLOAT_EQ(fadeBack->duration(), 2.0f);
}

class BlinkTest : public StageFixture {};

TEST_F(BlinkTest, BlinksAndRestoresVisibility) {
    Scene* scene = runNewScene();
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(Blink::create(1.0f, 2));
    int hiddenFrames = 0;
    for (int i = 0; i < 60; ++i) {
        runFrames(1, kStep);
        if (!node->isVisible()) ++hiddenFrames;
    }
    // Each of the two blinks takes 30 frames and hides the node for half of them, about 30 in all;
    // the margin of 2 allows for frames that fall on a switch.
    EXPECT_NEAR(hiddenFrames, 30, 2);
    EXPECT_TRUE(node->isVisible());

    // The second blink starts on a hidden node and is stopped partway, so stopping must bring back
    // the hidden state it began with, not simply show the node.
    node->setVisible(false);
    Action* blink = node->runAction(Blink::create(1.0f, 3));
    runFrames(10, kStep);
    node->stopAction(blink);
    EXPECT_FALSE(node->isVisible());
}

}  // namespace
}  // namespace brisk
