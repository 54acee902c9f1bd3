/*
 * Tests a progress bar and its circular form from two sides: the progress kept on the object and
 * the _border number handed to the shader, with drawn pixels where the picture matters. Setting a
 * progress clamps it and turns it into a border, which is a place in the texture for the bar and
 * an angle for the circle. A run changes the progress frame by frame up to its target and then
 * calls back. The tests advance time by hand in chosen steps, so values in the middle of a run can
 * be worked out beforehand.
 */
#include "ui/ItemProgressBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/GLProgramStateFree.h"
#include "tests/src/support/KitWorld.h"
#include "ui/ItemProgressCircle.h"
#include "ui/ShiningSprite.h"

namespace {

using brisk::testing::rgba;
using kittest::KitStage;

// Reads the number the shader gets, which is not the progress itself. The -1 for a missing uniform
// lies outside the values expected here, so it cannot pass for a real one.
float border(const ItemProgressBar* bar) {
    const brisk::UniformValue* v = bar->getProgramState()->uniform("_border");
    return v != nullptr ? v->asFloat() : -1.0f;
}

class ItemProgressBarTest : public kittest::KitWorld {
protected:
    // Several tests read pixels from stage().draw(), so this fixture asks for a drawn stage.
    bool drawn() const override { return true; }
    void SetUp() override {
        KitWorld::SetUp();
        addAtlas("bar", 40, 10, {rgba(255, 0, 0), rgba(0, 0, 255)});
        // A 40 x 10 sheet whose frame "middle" covers x 10..30 (0.25..0.75 of the texture), and one stored
        // turned: 20 wide and 10 high upright, 10 x 20 in the sheet.
        std::vector<std::uint32_t> red(40 * 20, rgba(255, 0, 0));
        // Both frames lie in this one 40 x 20 red sheet. The colour is the same everywhere, so a
        // pixel tells filled from grey but not which part of the sheet was read.
        brisk::testing::writeAtlasPng(package(), "parts.png", 40, 20, red);
        package().write("parts.plist", brisk::testing::atlasPlist(
                                          "<key>middle</key><dict><key>frame</key><string>{{10,0},{20,10}}</string>"
                                          "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{20,10}</string></dict>"
                                          "<key>turned</key><dict><key>frame</key><string>{{0,0},{20,10}}</string>"
                                          "<key>offset</key><string>{0,0}</string><key>rotated</key><true/>"
                                          "<key>sourceSize</key><string>{20,10}</string></dict>",
                                          2, "parts.png"));
        // Fatal, because tests further down look up both frames by name.
        ASSERT_TRUE(brisk::FrameCatalog::shared().addAtlas(package().file("parts.plist")));
    }
    // The bar is used without a null check, so it must have been created.
    template <typename T>
    T* placed(T* bar, float x, float y) {
        bar->setPosition(x, y);
        scene()->addChild(bar);
        return bar;
    }
};

TEST_F(ItemProgressBarTest, ValuesAreClampedAndMapOntoTheFramesPartOfTheTexture) {
    // The frame spans 0.25 to 0.75 of the texture, so border = 0.25 + progress x 0.5: a progress
    // of 0.5 gives 0.5, 1 gives 0.75 and 0 gives 0.25. A new bar holds 1.0 instead, which is past
    // the frame's right edge and so shows full as well.
    ItemProgressBar* bar = ItemProgressBar::create("middle", "");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getBackSprite(), nullptr);
    EXPECT_FLOAT_EQ(bar->getProgress(), 1.0f);
    EXPECT_FLOAT_EQ(border(bar), 1.0f) << "a new bar shows full";
    bar->setProgress(0.5f);
    EXPECT_FLOAT_EQ(border(bar), 0.5f);
    bar->setProgress(1.0f);
    EXPECT_FLOAT_EQ(border(bar), 0.75f);
    bar->setProgress(-0.5f);
    EXPECT_FLOAT_EQ(bar->getProgress(), 0.0f);
    EXPECT_FLOAT_EQ(border(bar), 0.25f);
    bar->setProgress(7.0f);
    EXPECT_FLOAT_EQ(bar->getProgress(), 1.0f);
    // Comparisons with not-a-number are false, so an ordinary clamp could let it through; it has
    // to come out as 0.
    bar->setProgress(std::nanf(""));
    EXPECT_FLOAT_EQ(bar->getProgress(), 0.0f) << "not a number shows empty";
    EXPECT_EQ(ItemProgressBar::create("no_such_frame", "bar_1.png"), nullptr);
    EXPECT_EQ(ItemProgressBar::createWithPicture("missing.png", ""), nullptr);
}

TEST_F(ItemProgressBarTest, RunsLinearlyAndCallsBackOnceAfterShowingTheTarget) {
    ItemProgressBar* bar = placed(ItemProgressBar::create("bar_0.png", "bar_1.png"), 100, 100);
    bar->setProgress(0.0f);
    std::vector<float> atCall;
    // The duration comes first, then the target. Going from 0 to 0.5 in one second, four steps of
    // 0.125 s use half the time and reach 0.25. The step is an exact binary fraction, so eight of
    // them end the run without rounding error.
    bar->runProgressTo(1.0f, 0.5f, [&] { atCall.push_back(bar->getProgress()); });
    stage().frames(4, 0.125f);
    EXPECT_FLOAT_EQ(bar->getProgress(), 0.25f);
    stage().frames(4, 0.125f);
    // The callback stored the progress at the moment of the call, so 0.5 shows that the target was
    // set before it.
    ASSERT_EQ(atCall, std::vector<float>{0.5f});
    EXPECT_FALSE(bar->isProgressRunning());
    stage().frames(3, 0.125f);
    EXPECT_EQ(atCall.size(), 1u);
}

TEST_F(ItemProgressBarTest, TargetsAndDurationsOutOfRange) {
    ItemProgressBar* bar = placed(ItemProgressBar::create("bar_0.png", ""), 100, 100);
    bar->setProgress(0.0f);
    // The target 3 is cut to 1; after one of the two seconds the value is half-way, at 0.5.
    bar->runProgressTo(2.0f, 3.0f);
    stage().frames(1, 1.0f);
    EXPECT_FLOAT_EQ(bar->getProgress(), 0.5f) << "runs towards 1";
    int calls = 0;
    // A negative duration puts the target in place on the next frame, here one of just 0.01 s.
    bar->runProgressTo(-1.0f, 0.3f, [&] { ++calls; });
    stage().frames(1, 0.01f);
    EXPECT_FLOAT_EQ(bar->getProgress(), 0.3f);
    EXPECT_EQ(calls, 1);
    bar->runProgressTo(1.0f, 0.9f, nullptr);  // an empty callback is not called
    stage().frames(2, 1.0f);
    EXPECT_FLOAT_EQ(bar->getProgress(), 0.9f);
}

TEST_F(ItemProgressBarTest, SetProgressStopsARunWithoutItsCallback) {
    ItemProgressBar* bar = placed(ItemProgressBar::create("bar_0.png", ""), 100, 100);
    int calls = 0;
    bar->runProgressTo(1.0f, 0.0f, [&] { ++calls; });
    // Half of the run has passed when setProgress cuts in. The eight frames after it cover two
    // seconds, well past the planned end, so a run that was still alive would show.
    stage().frames(2, 0.25f);
    bar->setProgress(0.8f);
    stage().frames(8, 0.25f);
    EXPECT_EQ(calls, 0);
    EXPECT_FLOAT_EQ(bar->getProgress(), 0.8f);
}

TEST_F(ItemProgressBarTest, BackShowsWhereTheFillIsNotAndWithoutBackThatPartIsGrey) {
    ItemProgressBar* withBack = placed(ItemProgressBar::create("bar_0.png", "bar_1.png"), 60, 60);
    ASSERT_NE(withBack->getBackSprite(), nullptr);
    // Half of 40 pixels fills x 40 to 60, so the samples at 45 and 75 lie well clear of the
    // border.
    withBack->setProgress(0.5f);
    ItemProgressBar* plain = placed(ItemProgressBar::create("bar_0.png", ""), 60, 160);
    plain->setProgress(0.5f);
    brisk::Image frame = stage().draw();
    // Each bar is 40 x 10, centred on its position: x 40..80.
    EXPECT_EQ(KitStage::at(frame, 45, 60), rgba(255, 0, 0));
    EXPECT_EQ(KitStage::at(frame, 75, 60), rgba(0, 0, 255));
    EXPECT_EQ(KitStage::at(frame, 45, 160), rgba(255, 0, 0));
    EXPECT_EQ(KitStage::at(frame, 75, 160), rgba(76, 76, 76));
}

TEST_F(ItemProgressBarTest, TurnedFrameFillsLeftToRightLikeAnUprightOne) {
    // The sheet holds this frame 10 wide and 20 high, so its upright width runs along the sheet's
    // height: offset 0/20 = 0, extent 20/20 = 1. Half progress then splits the bar, x 90 to 110,
    // at 100.
    ItemProgressBar* bar = placed(ItemProgressBar::create("turned", ""), 100, 100);
    EXPECT_EQ(bar->contentSize(), brisk::Size(20, 10));
    EXPECT_FLOAT_EQ(bar->getBorderOffset(), 0.0f);
    EXPECT_FLOAT_EQ(bar->getBorderExtent(), 1.0f) << "the frame's width runs down the 20-pixel-high sheet";
    bar->setProgress(0.5f);
    brisk::Image frame = stage().draw();
    EXPECT_EQ(KitStage::at(frame, 93, 100), rgba(255, 0, 0));   // left quarter
    EXPECT_EQ(KitStage::at(frame, 107, 100), rgba(76, 76, 76));  // right quarter
}

TEST_F(ItemProgressBarTest, CircleSweepsClockwiseFromTwelve) {
    ItemProgressCircle* circle = placed(ItemProgressCircle::create("bar_0.png", ""), 100, 100);
    ASSERT_NE(circle, nullptr);
    // Field and picture differ at first: the field says 1 while the border is still 0. The first
    // setProgress brings them together.
    EXPECT_FLOAT_EQ(circle->getProgress(), 1.0f);
    EXPECT_FLOAT_EQ(border(circle), 0.0f) << "a new circle shows empty";
    // The border is an angle in radians: 0.25 x 2 pi = 1.5708, a quarter turn from the top.
    circle->setProgress(0.25f);
    EXPECT_NEAR(border(circle), 1.5707963f, 1e-6f);
    brisk::Image frame = stage().draw();
    // The 40 x 10 picture around (100, 100): upper right filled, the rest grey.
    EXPECT_EQ(KitStage::at(frame, 110, 103), rgba(255, 0, 0));
    EXPECT_EQ(KitStage::at(frame, 110, 97), rgba(76, 76, 76));
    EXPECT_EQ(KitStage::at(frame, 90, 97), rgba(76, 76, 76));
    EXPECT_EQ(KitStage::at(frame, 90, 103), rgba(76, 76, 76));
    // Clamped to 1, which is one full turn of 2 pi and not two.
    circle->setProgress(2.0f);
    EXPECT_NEAR(border(circle), 6.2831853f, 1e-5f);

    ItemProgressCircle* fresh = placed(ItemProgressCircle::create("bar_0.png", ""), 100, 200);
    // Goes from 1 to 0 in one second, so half a second gives 0.5, although the circle showed empty
    // before the run.
    fresh->runProgressTo(1.0f, 0.0f);
    stage().frames(1, 0.5f);
    EXPECT_FLOAT_EQ(fresh->getProgress(), 0.5f) << "a run starts from the progress field, 1";
}

TEST_F(ItemProgressBarTest, ChangingThePictureStartsAFreshState) {
    ItemProgressBar* bar = placed(ItemProgressBar::create("bar_0.png", ""), 100, 100);
    bar->setProgress(0.3f);
    // The change may free the old state, so this pointer is just compared and not read through.
    GLProgramStateFree* before = bar->getProgramState();
    // The new state starts with border 1.0 and does not take over the old progress. The field
    // keeps 0.3, so the two disagree until the next setProgress.
    bar->chagneSprite(brisk::FrameCatalog::shared().frame("middle"));
    EXPECT_NE(bar->getProgramState(), before);
    EXPECT_EQ(bar->shaderState(), bar->getProgramState());
    EXPECT_FLOAT_EQ(border(bar), 1.0f);
    EXPECT_FLOAT_EQ(bar->getProgress(), 0.3f);
}

TEST_F(ItemProgressBarTest, ValuesStillApplyAfterLeavingTheScene) {
    ItemProgressBar* bar = placed(ItemProgressBar::create("bar_0.png", ""), 100, 100);
    // Keeps the bar alive once the scene lets it go; the release at the end balances it.
    bar->retain();
    bar->removeFromParent();
    ASSERT_NE(bar->getProgramState(), nullptr);
    // The bar's frame covers 0 to 0.5 of the sheet, so half progress gives 0.25. The alpha call
    // has no expected value and must merely work without a scene.
    bar->setProgress(0.5f);
    bar->setAlpha(0.5f);
    EXPECT_FLOAT_EQ(border(bar), 0.25f) << "half of the left half of the sheet";
    bar->release();
}

}  // namespace
