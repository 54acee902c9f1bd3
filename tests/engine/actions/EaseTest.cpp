/*
 * Checks the easing curves in two ways: as plain functions of t against a table of values, and as
 * actions that wrap a tween and move a node. The table tests call easeValue directly and need no
 * scene. The action tests build a scene through StageFixture, start an eased one-second move and
 * step frames to look at the node halfway and at the end. Reversing and cloning are checked on the
 * action objects alone.
 */
#include "engine/actions/Ease.h"

#include <gtest/gtest.h>

#include "engine/actions/Tween.h"
#include "tests/engine/StageFixture.h"

namespace brisk {
namespace {

struct EaseCase {
    EaseCurve curve;
    // The exponent for the rate curves, with RateOut using its reciprocal: for 2, t = 0.25 gives
    // 0.25^(1/2) = 0.5. For ElasticOut it is the period of the swing.
    float parameter;
    float atHalf;     // the curve's value at t = 0.5, worked out by hand from its formula
    float atQuarter;  // and at t = 0.25
};

class EaseCurveTest : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseCurveTest, CurveHasItsValuesAndEndsAtZeroAndOne) {
    const EaseCase& c = GetParam();
    float parameter = c.parameter;
    EXPECT_NEAR(easeValue(c.curve, 0.5f, parameter), c.atHalf, 1e-4f) << static_cast<int>(c.curve);
    EXPECT_NEAR(easeValue(c.curve, 0.25f, parameter), c.atQuarter, 1e-4f) << static_cast<int>(c.curve);
    // The ends have a tighter tolerance because a plain formula can miss them: 2^(10(t - 1)) fits
    // the ExponentialIn rows but gives about 0.00098 at t = 0, which would fail here.
    EXPECT_NEAR(easeValue(c.curve, 0.0f, parameter), 0.0f, 1e-6f) << static_cast<int>(c.curve);
    EXPECT_NEAR(easeValue(c.curve, 1.0f, parameter), 1.0f, 1e-6f) << static_cast<int>(c.curve);
}

INSTANTIATE_TEST_SUITE_P(Table, EaseCurveTest,
                         ::testing::Values(EaseCase{EaseCurve::Linear, 0, 0.5f, 0.25f},
                                           EaseCase{EaseCurve::SineIn, 0, 0.292893f, 0.076120f},
                                           EaseCase{EaseCurve::SineOut, 0, 0.707107f, 0.382683f},
                                           EaseCase{EaseCurve::SineInOut, 0, 0.5f, 0.146447f},
                                           EaseCase{EaseCurve::QuadIn, 0, 0.25f, 0.0625f},
                                           EaseCase{EaseCurve::QuadOut, 0, 0.75f, 0.4375f},
                                           EaseCase{EaseCurve::QuadInOut, 0, 0.5f, 0.125f},
                                           EaseCase{EaseCurve::CubicIn, 0, 0.125f, 0.015625f},
                                           EaseCase{EaseCurve::RateIn, 3, 0.125f, 0.015625f},
                                           EaseCase{EaseCurve::RateOut, 2, 0.707107f, 0.5f},
                                           EaseCase{EaseCurve::RateInOut, 2, 0.5f, 0.125f},
                                           EaseCase{EaseCurve::ExponentialIn, 0, 0.03125f, 0.0055243f},
                                           EaseCase{EaseCurve::ExponentialOut, 0, 0.96875f, 0.823223f},
                                           EaseCase{EaseCurve::BackIn, 0, -0.0876975f, -0.0641365f},
                                           EaseCase{EaseCurve::BackOut, 0, 1.0876975f, 0.8174097f},
                                           EaseCase{EaseCurve::BackInOut, 0, 0.5f, -0.0996818f},
                                           EaseCase{EaseCurve::ElasticOut, 0.3f, 1.015625f, 0.911612f},
                                           EaseCase{EaseCurve::BounceOut, 0, 0.765625f, 0.472656f},
                                           EaseCase{EaseCurve::BounceIn, 0, 0.234375f, 0.027344f}));

class EaseActionTest : public StageFixture {};

TEST_F(EaseActionTest, EasedMoveIsShapedMidwayAndEndsExactly) {
    Scene* scene = runNewScene();
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(Ease::backOut(Tween::moveTo(1.0f, {100, 0})));
    // Thirty frames are half of the one-second move, where backOut stands at 1.0876975 and so puts
    // the node beyond its target.
    runFrames(30);
    EXPECT_NEAR(node->positionX(), 108.76975f, 1e-2f);  // overshoots
    runFrames(30);
    EXPECT_EQ(node->position(), (Vec2{100, 0}));
}

// Halfway, sineIn turns 0.5 into 0.292893 and sineOut turns that into about 0.444. The opposite
// nesting would give about 0.556, so the check tells the two orders apart.
TEST_F(EaseActionTest, EasesComposeAsAnEaseOfAnEase) {
    Scene* scene = runNewScene();
    Node* node = Node::create();
    scene->addChild(node);
    // The outer curve shapes time first; the inner curve shapes the result.
    node->runAction(Ease::sineIn(Ease::sineOut(Tween::moveTo(1.0f, {100, 0}))));
    runFrames(30);
    EXPECT_NEAR(node->positionX(), 100.0f * 0.443930f, 1e-2f);  // sin(0.292893 * pi / 2)
    runFrames(30);
    EXPECT_EQ(node->positionX(), 100.0f);
}

TEST_F(EaseActionTest, ReverseSwapsInAndOutAndClonesKeepTheParameter) {
    // A moveBy is used because an ease can be reversed only if its inner action can; the moveTo at
    // the end of this test has no reverse, so its ease returns null too.
    Ease* rate = Ease::rateIn(Tween::moveBy(1.0f, {10, 0}), 3.0f);
    Ease* back = rate->reverse();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->curve(), EaseCurve::RateOut);
    EXPECT_FLOAT_EQ(back->parameter(), 3.0f);
    Ease* copy = rate->clone();
    EXPECT_EQ(copy->curve(), EaseCurve::RateIn);
    // A clone gets its own inner action instead of sharing the original's.
    EXPECT_NE(copy->inner(), rate->inner());
    EXPECT_EQ(Ease::sineIn(Tween::moveTo(1.0f, {1, 1}))->reverse(), nullptr);
}

}  // namespace
}  // namespace brisk
