#include <gtest/gtest.h>

#include "data/UserPropertyData.h"
#include "menu/GameMenuBack.h"
#include "menu/GameMenuScene.h"
#include "menu/MenuPage.h"
#include "menu/MenuPageOption.h"
#include "menu/MenuPageSelectLevel.h"
#include "tests/src/menu/MenuWorld.h"
#include "ui/SmartLabel.h"

namespace {

using Bar = GameMenuScene::BottomBar;

class GameMenuSceneTest : public menutest::MenuWorld {
protected:
    void SetUp() override {
        MenuWorld::SetUp();
        UserPropertyData::getInstance()->firstPlay = false;  // the carousel fades in and shows the bar
        scene_ = GameMenuScene::create();
        ASSERT_NE(scene_, nullptr);
        run(scene_);
        seconds(0.5f);  // the bar is up
    }
    Bar* bar() const { return scene_->bottomBar(); }
    // A tap at x on the bar, `y` above its bottom edge.
    void tapBar(float x, float y) { tap(brisk::Vec2(x, y)); }
    GameMenuScene* scene_ = nullptr;
};

TEST_F(GameMenuSceneTest, StacksBackgroundPageAndBarWithTheLevelTabSelected) {
    EXPECT_EQ(GameMenuScene::instance, scene_);
    ASSERT_NE(GameMenuBack::instance, nullptr);
    EXPECT_EQ(GameMenuBack::instance->parent(), scene_);
    EXPECT_EQ(GameMenuBack::instance->localZOrder(), GameMenuScene::kBackZ);
    ASSERT_NE(bar(), nullptr);
    EXPECT_EQ(bar()->localZOrder(), GameMenuScene::kBarZ);
    ASSERT_NE(scene_->currentPage(), nullptr);
    EXPECT_EQ(scene_->currentPage()->localZOrder(), GameMenuScene::kPageZ);
    EXPECT_FALSE(bar()->button(Bar::kStore)->isSelected());
    EXPECT_TRUE(bar()->button(Bar::kLevel)->isSelected());
    EXPECT_FALSE(bar()->button(Bar::kOption)->isSelected());
    EXPECT_FLOAT_EQ(bar()->positionY(), 0.0f);
}

TEST_F(GameMenuSceneTest, TheBarClaimsTouchesUpTo136PointsAndSwitchesTabs) {
    struct Case {
        float x, y;
        bool claimed;
        int selected;  // the selected tab afterwards
    };
    const Case cases[] = {
        {600.0f, 137.0f, false, Bar::kLevel},  // above the bar: left to the page
        {480.0f, 136.0f, true, Bar::kLevel},   // between two tabs: claimed, nothing happens
        {360.0f, 60.0f, true, Bar::kLevel},    // the selected tab: nothing happens
        {600.0f + 42.0f, 60.0f, true, Bar::kOption},
        {120.0f - 42.0f, 100.0f, true, Bar::kStore},
        {360.0f + 42.5f, 60.0f, true, Bar::kStore},  // just outside the level tab
    };
    // What the bar leaves goes on to a listener behind everything (the carousel would swallow it first).
    MenuPageSelectLevel::instance->listener()->setEnabled(false);
    for (const Case& c : cases) {
        bool claimedBelow = false;
        brisk::Retained<brisk::TouchListener> below(brisk::TouchListener::create());
        below->onBegan = [&claimedBelow](brisk::Touch*, brisk::Event*) { return claimedBelow = true; };
        router().addListener(below.get(), 1);
        tapBar(c.x, c.y);
        router().removeListener(below.get());
        EXPECT_EQ(!claimedBelow, c.claimed) << c.x << "," << c.y;
        for (int tab = Bar::kStore; tab <= Bar::kOption; ++tab) {
            EXPECT_EQ(bar()->button(tab)->isSelected(), tab == c.selected) << c.x << "," << c.y << " tab " << tab;
        }
        seconds(0.5f);
    }
}

TEST_F(GameMenuSceneTest, SwitchingTabsExitsTheOldPageAndRecoloursTheLabels) {
    const brisk::RgbaF styleColour = bar()->button(Bar::kOption)->label()->getBaseTextColor();
    tapBar(600.0f, 60.0f);  // options
    MenuPage* options = scene_->currentPage();
    ASSERT_NE(dynamic_cast<MenuPageOption*>(options), nullptr);
    brisk::Retained<MenuPage> keepOptions(options);
    EXPECT_EQ(bar()->button(Bar::kOption)->label()->getBaseTextColor().r, 1.0f);
    // The store label never lost the selection: it keeps its style's colour.
    EXPECT_EQ(bar()->button(Bar::kStore)->label()->getBaseTextColor().r, styleColour.r);

    tapBar(360.0f, 60.0f);  // level
    EXPECT_NE(scene_->currentPage(), options);
    EXPECT_EQ(options->parent(), scene_);  // still sliding out
    const brisk::RgbaF lost = bar()->button(Bar::kOption)->label()->getBaseTextColor();
    EXPECT_NEAR(lost.r, 104.0f / 255.0f, 1e-3f);
    EXPECT_NEAR(lost.g, 0.0f, 1e-3f);
    EXPECT_NEAR(lost.b, 22.0f / 255.0f, 1e-3f);
    seconds(0.5f);
    EXPECT_EQ(options->parent(), nullptr);
}

TEST_F(GameMenuSceneTest, AHiddenBarIgnoresTouchesAtOnceAndAShownOneTakesThemAtOnce) {
    scene_->switchBottom(false);
    frames(1);
    tapBar(600.0f, 60.0f);
    EXPECT_TRUE(bar()->button(Bar::kLevel)->isSelected());
    seconds(0.5f);
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_FLOAT_EQ(bar()->positionY(), Bar::kHiddenY);
    scene_->switchBottom(true);
    EXPECT_TRUE(bar()->isVisible());
    tap(brisk::Vec2(600.0f, -100.0f));  // the bar still sits low: its own y 60
    EXPECT_TRUE(bar()->button(Bar::kOption)->isSelected());
}

TEST_F(GameMenuSceneTest, TheNewestSceneKeepsTheInstance) {
    brisk::Retained<GameMenuScene> second(GameMenuScene::create());
    EXPECT_EQ(GameMenuScene::instance, second.get());
    brisk::Stage::shared().replaceScene(brisk::Scene::create());
    frames(2);  // the first scene is released
    EXPECT_EQ(GameMenuScene::instance, second.get());
    second.reset();
    EXPECT_EQ(GameMenuScene::instance, nullptr);
}

TEST_F(GameMenuSceneTest, ScreenshotShowsTheWaterAndTheTabBar) {
    seconds(1.0f);
    const brisk::Image frame = draw();
    keep(frame, "home-level-tab");
    // The tab strip spans the bottom edge; the water fills the rest.
    const std::uint32_t strip = at(frame, 700, 10), water = at(frame, 700, 640);
    EXPECT_NE(strip, water);
    EXPECT_GT(static_cast<int>((water >> 8) & 0xff), static_cast<int>(water >> 24));  // bluish water
}

}  // namespace
