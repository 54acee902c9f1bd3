#include <gtest/gtest.h>

#include "ads/AdsGroupController.h"
#include "flow/GamePlayScene.h"
#include "menu/GameMenuBack.h"
#include "tests/src/support/ServiceReset.h"
#include "world/CameraRenderNode.h"
#include "world/GamePlayTimer.h"
#include "world/WindView.h"

namespace {

// What one test's play leaves in the class-wide values of the game is gone for the next.
TEST(ServiceReset, ClassWideValuesOfAPlayAreForgotten) {
    AdsGroupController* ads = AdsGroupController::getInstance();
    ASSERT_NE(ads, nullptr);
    GamePlayTimer::updateTimer(0.5f);
    GamePlayTimer::timeScale = 0.25f;
    GamePlayTimer::beforeS = 3.0f;
    WindView::_wind_gravity_global = {5.0f, 6.0f};
    WindView::_global_screen_origin = {7.0f, 8.0f};
    WindView::windUnitColor = brisk::Rgb8(1, 2, 3);
    WindView::windUnitRotate = false;
    CameraRenderNode::setRenderVisiting(true);
    GamePlayScene::gameResult.progress = 70;
    GamePlayScene::gameResult.played = true;
    GamePlayScene::gotDoubleReward = true;
    GamePlayScene::_replay_recording = true;
    GameMenuBack::EffectWave::inputSpeed(3000.0f);
    GameMenuBack::EffectWave::waterTime = {9.0f, 10.0f};

    testsupport::resetAll();

    EXPECT_EQ(AdsGroupController::peekInstance(), nullptr);
    EXPECT_EQ(GamePlayTimer::currentS, 0.0f);
    EXPECT_EQ(GamePlayTimer::currentDT, 0.0f);
    EXPECT_EQ(GamePlayTimer::timeScale, 1.0f);
    EXPECT_EQ(GamePlayTimer::beforeS, -1.0f);
    EXPECT_EQ(WindView::_wind_gravity_global, brisk::Vec2());
    EXPECT_EQ(WindView::_global_screen_origin, brisk::Vec2());
    EXPECT_EQ(WindView::windUnitColor, brisk::Rgb8(255, 255, 255));
    EXPECT_TRUE(WindView::windUnitRotate);
    EXPECT_FALSE(CameraRenderNode::is_visiting_by_render_texture);
    EXPECT_EQ(GamePlayScene::gameResult.progress, 0);
    EXPECT_FALSE(GamePlayScene::gameResult.played);
    EXPECT_FALSE(GamePlayScene::gotDoubleReward);
    EXPECT_FALSE(GamePlayScene::_replay_recording);
    EXPECT_EQ(GameMenuBack::EffectWave::timeMultiple, 1.0f);
    EXPECT_EQ(GameMenuBack::EffectWave::offsetMultiple, 1.0f);
    EXPECT_EQ(GameMenuBack::EffectWave::offsetFinal, GameMenuBack::EffectWave::kBaseOffset);
    EXPECT_EQ(GameMenuBack::EffectWave::waterTime, brisk::Vec2());
}

}  // namespace
