/*
 * Checks that resetAll puts class-wide state back to its starting values, so that one test cannot
 * influence the next within the same process. Both tests follow the same path: write values that
 * differ from the starting ones, call resetAll once, then read the state back. The first test does
 * this line by line for the values a played level touches, while the second runs a table of change
 * and check pairs. Class-wide state added to the game needs a reset in resetAll and a check here.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ads/AdsGroupController.h"
#include "data/SaveClock.h"
#include "flow/GameDebugScene.h"
#include "flow/GamePlayScene.h"
#include "level/ResourceLevel.h"
#include "level/ResourceUnit.h"
#include "menu/GameMenuBack.h"
#include "menu/GamePlaySkin.h"
#include "menu/MenuPageSelectLevel.h"
#include "platform/NativeToast.h"
#include "platform/NimbelLabel.h"
#include "platform/SystemManagerAndroid.h"
#include "tests/src/support/ServiceReset.h"
#include "world/CameraRenderNode.h"
#include "world/ChestSceneLink.h"
#include "world/GamePlayTimer.h"
#include "world/LevelView.h"
#include "world/WindView.h"

namespace {

// What one test's play leaves in the class-wide values of the game is gone for the next.
TEST(ServiceReset, ClassWideValuesOfAPlayAreForgotten) {
    // The instance has to exist before the reset, otherwise the null check afterwards would hold
    // without resetAll doing anything. The pointer must not be used after resetAll, which destroys
    // the object.
    AdsGroupController* ads = AdsGroupController::getInstance();
    ASSERT_NE(ads, nullptr);
    // Runs before timeScale is changed, so this step is not taken under the 0.25 scale set next.
    GamePlayTimer::updateTimer(0.5f);
    GamePlayTimer::timeScale = 0.25f;
    GamePlayTimer::beforeS = 3.0f;
    // resetAll assigns the origin, colour and rotate flag itself, but this value has to come back
    // through a call it makes, such as clearWinds.
    WindView::_wind_gravity_global = {5.0f, 6.0f};
    WindView::_global_screen_origin = {7.0f, 8.0f};
    WindView::windUnitColor = brisk::Rgb8(1, 2, 3);
    WindView::windUnitRotate = false;
    CameraRenderNode::setRenderVisiting(true);
    // resetAll replaces the whole result with a default-constructed GameResult, so these two
    // fields stand for the rest.
    GamePlayScene::gameResult.progress = 70;
    GamePlayScene::gameResult.played = true;
    GamePlayScene::gotDoubleReward = true;
    GamePlayScene::_replay_recording = true;
    GameMenuBack::EffectWave::inputSpeed(3000.0f);
    GameMenuBack::EffectWave::waterTime = {9.0f, 10.0f};

    testsupport::resetAll();

    // peekInstance is needed here because getInstance would make a new controller and never show
    // that the old one is gone.
    EXPECT_EQ(AdsGroupController::peekInstance(), nullptr);
    EXPECT_EQ(GamePlayTimer::currentS, 0.0f);
    EXPECT_EQ(GamePlayTimer::currentDT, 0.0f);
    EXPECT_EQ(GamePlayTimer::timeScale, 1.0f);
    // The starting value is -1, not 0 as for the clock's other times, so clearing everything to
    // zero would fail here.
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

// Every other class-wide value a test or a play may leave behind, one row each: what leaves it changed,
// and whether it stands as a fresh process has it.
TEST(ServiceReset, EveryClassWideValueIsBackAsAtStart) {
    // Neither function takes arguments, so the rows can be run in two separate passes with the
    // reset between them.
    struct Row {
        const char* what;
        std::function<void()> change;
        std::function<bool()> fresh;
    };
    // Only its address matters: the chest row registers it as the running scene. It is a local
    // object, so the registration must be cleared before the test returns.
    struct StandInScene : ChestSceneLink {
        void pauseGameChest() override {}
        bool openChestOverlay(int, const brisk::Vec2&) override { return false; }
        void resumeGameChest() override {}
    } link;
    // Each change writes something other than the starting value, for example cloud speed (5, 6)
    // against (-32, 0), so a forgotten reset shows. The clock rows can only ask that the planted
    // number is gone, since real time has no fixed value to compare with.
    const std::vector<Row> rows = {
        {"cloud speed", [] { LevelView::CloudSprite::maxSpeed = {5.0f, 6.0f}; },
         [] { return LevelView::CloudSprite::maxSpeed == brisk::Vec2(-32.0f, 0.0f); }},
        {"debug level names", [] { GameDebugScene::_nameList = {"a", "b"}; },
         [] { return GameDebugScene::_nameList.empty(); }},
        {"toast line length", [] { NativeToast::setMaxLineLength(10.0f); },
         [] { return NativeToast::getMaxLineLength() == 640.0f; }},
        {"toast line count", [] { NativeToast::setMaxLineCount(9); },
         [] { return NativeToast::getMaxLineCount() == 5; }},
        {"toast time", [] { NativeToast::setShowTime(0.5f); }, [] { return NativeToast::getShowTime() == 3.0f; }},
        {"toast background", [] { NativeToast::setShowBackground(false); },
         [] { return NativeToast::isShowBackground(); }},
        {"label default setting",
         [] {
             // The setting is one shared object that resetAll initialises again in place, so both
             // fields changed here must return.
             NimbelLabel::getDefaultSetting()->fontSize = 99.0f;
             NimbelLabel::getDefaultSetting()->outlineSize = 4;
         },
         [] {
             return NimbelLabel::getDefaultSetting()->fontSize == NimbelLabelSetting::kDefaultFontSize &&
                    NimbelLabel::getDefaultSetting()->outlineSize == 0;
         }},
        {"level card ids", [] { MenuPageSelectLevel::SelecterUnit::infoIdsList = {1, 2, 3}; },
         [] { return MenuPageSelectLevel::SelecterUnit::infoIdsList.empty(); }},
        {"focused skin", [] { GamePlaySkin::_last_selected_skin = 4; },
         [] { return GamePlaySkin::_last_selected_skin == -1; }},
        {"selected level", [] { MenuPageSelectLevel::_selected_count = 7; },
         [] { return MenuPageSelectLevel::_selected_count == 0; }},
        {"continue flag", [] { GamePlayCache::continueNextLevel = true; },
         [] { return !GamePlayCache::continueNextLevel; }},
        {"sound switches",
         [] {
             // Both switches go off because the check joins them with &&: either one left off
             // fails the row.
             MenuPageOption::soundOn = false;
             MenuPageOption::musicOn = false;
         },
         [] { return MenuPageOption::soundOn && MenuPageOption::musicOn; }},
        {"device power", [] { SystemManagerAndroid::setDevicePowerfulForTesting(false); },
         [] { return SystemManagerAndroid::getInstance()->isDevicePowerful(); }},
        {"save clock", [] { SaveClock::setSecondsForTesting(12345); },
         [] { return SaveClock::nowSeconds() != 12345; }},
        {"ads clock", [] { AdsGroupController::setNowSecondsForTesting(77); },
         [] { return AdsGroupController::getNowTimeInSecond() != 77; }},
        {"chest scene", [&link] { ChestSceneLink::setRunningForTesting(&link); },
         [] { return ChestSceneLink::running() == nullptr; }},
        {"level document read ahead", [] { ResourceUnit::loadJsonAhead(ResourceLevel::resourceType, "level_01"); },
         [] { return !ResourceUnit::hasJsonAhead(); }},
        {"GL work asked ahead", [] { brisk::RenderTarget::prepare(8, 8, brisk::PixelFormat::RGBA8888); },
         [] { return brisk::GLWorkAhead::shared().waiting() == 0; }},
    };
    // All changes are made before the single reset, so one call has to undo them together.
    for (const Row& row : rows) row.change();

    testsupport::resetAll();

    // EXPECT lets the loop go on after a failure, and the row's name tells which value stayed
    // changed.
    for (const Row& row : rows) EXPECT_TRUE(row.fresh()) << row.what;
    EXPECT_TRUE(LevelView::loadedScenePath().empty());
}

}  // namespace
