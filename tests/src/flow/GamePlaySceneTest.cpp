// The gameplay scene on the sample package: HUD texts, the start, the goal's records and rewards, and
// the walk through pause, death, revive, failure and the way home.
#include <gtest/gtest.h>

#include "data/InfoLevelS.h"
#include "data/LevelPlayData.h"
#include "engine/render/TextLabel.h"
#include "flow/GamePlayPause.h"
#include "flow/GamePlayPauseDead.h"
#include "flow/ItemUseButton.h"
#include "menu/ChestLayer.h"
#include "menu/GameMenuScene.h"
#include "tests/host/HostTestSupport.h"
#include "tests/src/flow/FlowSceneRoot.h"
#include "tests/src/support/LevelFiles.h"
#include "ui/ItemButtonLight.h"
#include "ui/SmartLabel.h"
#include "world/BallView.h"
#include "world/BlurScreenMask.h"
#include "world/CameraRenderNode.h"
#include "world/ChestSceneLink.h"
#include "world/GamePlayCache.h"
#include "world/GamePlayView.h"

namespace {

using brisk::Vec2;
using flowtest::FlowSceneRoot;

// Adds nothing to FlowSceneRoot. It gives these tests a suite of their own and serves as the base
// of GamePlaySceneGoalTest below.
class GamePlaySceneTest : public FlowSceneRoot {};

TEST_F(GamePlaySceneTest, TimerShowsMinutesSecondsAndHundredthsWithTwoDigits) {
    returningPlayer();
    GamePlayScene* scene = openLevel(normalLevel(1001));
    ASSERT_NE(scene, nullptr);
    struct Case {
        float seconds;
        const char* whole;
        const char* hundredths;
    } cases[] = {{0.0f, "00:00.", "00"}, {61.5f, "01:01.", "50"}, {9.25f, "00:09.", "25"}, {6000.0f, "100:00.", "00"}};
    // 61.5 s splits into 1 minute, 1 second and 50 hundredths. Minutes are padded to two digits
    // but not cut to two, so 6000 s reads 100 minutes. The fractions .5 and .25 are exact in
    // binary, so float rounding cannot shift the expected hundredths.
    for (const Case& c : cases) {
        scene->updateTimer(c.seconds);
        EXPECT_EQ(scene->getTimerLabel()->string(), c.whole) << c.seconds;
        EXPECT_EQ(scene->getCentiLabel()->string(), c.hundredths) << c.seconds;
        // The pair is centred on the timer holder.
        const float w1 = scene->getTimerLabel()->contentSize().width;
        const float w2 = scene->getCentiLabel()->contentSize().width;
        // With widths of 100 and 40 the first label starts at -70 and the second at 30, so the
        // pair spans -70 to 70. Both positions depend on both widths, so they must be set again
        // whenever either text changes.
        EXPECT_FLOAT_EQ(scene->getTimerLabel()->positionX(), -(w1 + w2) / 2);
        EXPECT_FLOAT_EQ(scene->getCentiLabel()->positionX(), -(w1 + w2) / 2 + w1);
    }
    std::string hundredths;
    // timeText counts in hundredths while updateTimer takes seconds: 6000 here is one minute,
    // whereas 6000.0f above was a hundred. The two digits after the point come back through the
    // pointer.
    EXPECT_EQ(GamePlayScene::timeText(6000, &hundredths), "01:00.");
    EXPECT_EQ(hundredths, "00");
}

TEST_F(GamePlaySceneTest, ProgressNeverLowersAndCheckpointsSetTheRevivePoint) {
    returningPlayer();
    GamePlayScene* scene = openLevel(normalLevel(1001));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getProgressLabel()->string(), "0%");
    // The 30 arrives after the 40 and must be ignored by both the label and the stored value. The
    // repeated 40 must leave them as they are.
    scene->updateProgress(40);
    scene->updateProgress(30);
    scene->updateProgress(40);
    EXPECT_EQ(scene->getProgressLabel()->string(), "40%");
    EXPECT_EQ(scene->getProgress(), 40);

    // A restart has to drop the highest progress as well as the text, or the next run would start
    // at 40%.
    scene->reloadCurrentGame(true);
    EXPECT_EQ(scene->getProgressLabel()->string(), "0%");
    // A checkpoint before any progress still counts as reached.
    scene->updateCheckPoint(0);
    // The revive progress is raised from 0 to 1, so a value of at least 1 tells a reached
    // checkpoint from none. Larger values, such as the 35 below, pass through unchanged.
    EXPECT_EQ(scene->getReviveProgress(), 1);
    scene->updateCheckPoint(35);
    EXPECT_EQ(scene->getCheckPointProgress(), 35);
    EXPECT_EQ(scene->getReviveProgress(), 35);
}

TEST_F(GamePlaySceneTest, FoodCounterTurnsGoldWhenAllIsCollected) {
    returningPlayer();
    GamePlayScene* scene = openLevel(normalLevel(1001));
    ASSERT_NE(scene, nullptr);
    const int total = scene->getCollectTotal();
    // With no food the loop below would not run and the gold colour would never be tested.
    ASSERT_GT(total, 0) << "the first sample level has food";
    EXPECT_EQ(scene->getTotalLabel()->string(), "/" + std::to_string(total));
    EXPECT_EQ(scene->getCollectedLabel()->textColor(), brisk::Rgba8(255, 31, 31, 255));
    for (int i = 0; i < total; ++i) scene->addCollection(1);
    EXPECT_EQ(scene->getCollectedLabel()->string(), std::to_string(total));
    EXPECT_EQ(scene->getCollectedLabel()->textColor(), brisk::Rgba8(255, 191, 31, 255));
    // The total stands a fixed 96 beyond the collected number's width, so it has to move when that
    // number changes width, for example from 9 to 10.
    EXPECT_FLOAT_EQ(scene->getTotalLabel()->positionX(), scene->getCollectedLabel()->contentSize().width + 96);
}

TEST_F(GamePlaySceneTest, ItemButtonsShowTheirCountAndLockAtZero) {
    returningPlayer();
    ASSERT_NE(openLevel(normalLevel(1001)), nullptr);
    struct Case {
        int count;
        const char* text;
        bool locked;
    } cases[] = {{-1, "#", false}, {0, "0", true}, {3, "3", false}};
    for (const Case& c : cases) {
        GamePlayScene::ItemUseButton* button = GamePlayScene::ItemUseButton::create(
            "ui/gameplay/item_back.png", "ui/gameplay/item_shield.png", "ui_btn_item_num_0");
        ASSERT_NE(button, nullptr);
        // The callback captures this local copy by value, so it does not depend on the loop's
        // reference. checkButtonStatus asks the callback for the number, so the callback has to be
        // set first.
        const int count = c.count;
        button->getCount = [count] { return count; };
        button->checkButtonStatus();
        EXPECT_EQ(button->getCountLabel()->string(), c.text) << c.count;
        EXPECT_EQ(button->getButton()->isGrey(), c.locked) << c.count;
    }
}

TEST_F(GamePlaySceneTest, HeartsStandOnePerLife) {
    returningPlayer();
    GamePlayScene* scene = openLevel(normalLevel(1001));
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getHeartNode()->childCount(), 1u) << "every start gives one life";
    player().lives.setValue(2);
    // The row is built again from the current lives: two children are expected here, not the old
    // heart plus two new ones. Heart i stands at 36 + 44 * i, which gives 36 and 80.
    scene->showHeartUI();
    ASSERT_EQ(scene->getHeartNode()->childCount(), 2u);
    EXPECT_FLOAT_EQ(scene->getHeartNode()->children()[0]->positionX(), 36.0f);
    EXPECT_FLOAT_EQ(scene->getHeartNode()->children()[1]->positionX(), 80.0f);
    // With no lives the row must end up empty, which shows that old hearts are removed even when
    // none replace them.
    player().lives.setValue(0);
    scene->showHeartUI();
    EXPECT_EQ(scene->getHeartNode()->childCount(), 0u);
}

TEST_F(GamePlaySceneTest, NoBallsShowsTheLevelStartPageInsteadOfPlaying) {
    returningPlayer(0);
    player().ball_recovery_ms = SaveClock::toStored32(SaveClock::nowMilliseconds());  // the clock runs
    GamePlayScene* scene = openLevel(normalLevel(1001));
    ASSERT_NE(scene, nullptr);
    // The scene still opens without balls, but the play is not counted as started.
    EXPECT_FALSE(GamePlayScene::gameResult.played);
    GamePlayResult* page = pageIn<GamePlayResult>(scene);
    ASSERT_NE(page, nullptr);
    // getBottomView returns a pointer to the member function that built the lower part of the
    // page, so comparing it tells which variant is showing.
    EXPECT_TRUE(page->getBottomView() == &GamePlayResult::viewBottomPoor);
    // The blocker keeps taps on the page from reaching the level beneath it.
    EXPECT_TRUE(scene->getBlurMask()->getTouchBlocker()->isEnabled());

    // The same scene is restarted once the player has balls, so the reload must remove the page
    // and release the touches it had blocked.
    returningPlayer(3);
    scene->reloadCurrentGame(true);
    EXPECT_TRUE(GamePlayScene::gameResult.played);
    EXPECT_EQ(pageIn<GamePlayResult>(scene), nullptr);
    EXPECT_FALSE(scene->getBlurMask()->getTouchBlocker()->isEnabled());
    // firstClear is already set when the play starts, from the state of the level's record at that
    // moment.
    EXPECT_TRUE(GamePlayScene::gameResult.firstClear) << "a level never cleared";
}

TEST_F(GamePlaySceneTest, AnUnreadableLevelGoesHomeInsteadOfBlockingTheScreen) {
    returningPlayer();
    // A level far past the reader's limits (100,000 foods on one point) is as unreadable as a missing one.
    testsupport::writePackedLevel(package().path(), "Level/", "crowded", ".res",
                                  testsupport::levelWithElements({{"foods", 100000}}));
    for (const char* name : {"no_such_level", "crowded"}) {
        // The test holds the reference that came from new. It gives that up only after openLevel
        // returns, so the level stays alive throughout the call.
        InfoLevel* unreadable = new InfoLevel(name);
        GamePlayScene* scene = openLevel(unreadable);
        unreadable->release();
        ASSERT_NE(scene, nullptr);
        // The scene object exists even though its level could not be read, so code using
        // getPlayView must expect null here.
        EXPECT_EQ(scene->getPlayView(), nullptr) << name;
        settle(1.0f);
        EXPECT_NE(dynamic_cast<GameMenuScene*>(brisk::Stage::shared().runningScene()), nullptr) << name;
    }
}

// The lives rule: each start gives one life; the first death revives for it, a later one fails without
// a checkpoint and offers the death page with one; while "firstPlay" is set every death revives.
TEST_F(GamePlaySceneTest, DeathWalksThroughReviveFailureAndTheDeathPage) {
    returningPlayer();
    GamePlayScene* scene = openLevel(normalLevel(1001));
    ASSERT_NE(scene, nullptr);
    // Raises the death through the play view's event interface, then runs 2.5 s so that the
    // scene's delayed reaction has finished before the checks.
    auto die = [&] {
        scene->getPlayView()->events().onPlayerDie();
        settle(2.5f);
    };
    die();
    // The one life given at the start pays for this revival, so the count goes from 1 to 0 and no
    // page opens.
    EXPECT_EQ(player().lives.getValue(), 0);
    EXPECT_EQ(scene->getPauseUI()->childCount(), 0u) << "revived at once";
    EXPECT_FALSE(scene->getBlurMask()->getTouchBlocker()->isEnabled());

    die();
    GamePlayResult* failed = pageIn<GamePlayResult>(scene);
    ASSERT_NE(failed, nullptr) << "no checkpoint: the play fails";
    EXPECT_TRUE(failed->getBottomView() == &GamePlayResult::viewBottomFailed);

    // The restart gives the life back. The checkpoint is set after it, the first death spends the
    // life, and the second finds no life but a checkpoint, so the death page is offered instead of
    // the failed result.
    scene->reloadCurrentGame(true);
    scene->updateCheckPoint(30);
    die();
    die();
    EXPECT_NE(pageIn<GamePlayPauseDead>(scene), nullptr) << "a checkpoint was reached";

    player().firstPlay = true;
    scene->reloadCurrentGame(true);
    // Three deaths are more than one life could cover: without the firstPlay rule the second would
    // already end the play.
    for (int i = 0; i < 3; ++i) die();
    EXPECT_EQ(player().lives.getValue(), 1) << "a new player never spends a life";
    EXPECT_EQ(scene->getPauseUI()->childCount(), 0u);
}

TEST_F(GamePlaySceneTest, ReviveRewindsTheClockToTheDeath) {
    returningPlayer();
    GamePlayScene* scene = openLevel(normalLevel(1001));
    ASSERT_NE(scene, nullptr);
    // The timer's values are static and outlive a scene, so the test sets both before relying on
    // them.
    GamePlayTimer::beforeS = 0.0f;
    GamePlayTimer::currentS = 5.0f;
    // Checkpoint and progress differ on purpose, so that the revival shows which of the two it
    // returns to.
    scene->updateCheckPoint(20);
    scene->updateProgress(45);
    scene->pauseGameDead();
    EXPECT_FLOAT_EQ(scene->getStopTime(), 5.0f);
    // The clock moves on 2.4 s after the death. Reviving has to put it back to the stop time of 5
    // s, so time spent on the death page does not count.
    GamePlayTimer::currentS = 7.4f;
    scene->resumeGameRevive();
    EXPECT_FLOAT_EQ(GamePlayTimer::currentS, 5.0f);
    // The progress falls from 45 to 20 although updateProgress ignores lower values, so reviving
    // has to reset the stored progress too.
    EXPECT_EQ(scene->getProgressLabel()->string(), "20%") << "back at the checkpoint";
    EXPECT_EQ(scene->getProgress(), 20);
}

TEST_F(GamePlaySceneTest, PauseBlursAndResumeUnblocks) {
    returningPlayer();
    GamePlayScene* scene = openLevel(normalLevel(1001));
    ASSERT_NE(scene, nullptr);
    scene->pauseGame();
    EXPECT_NE(pageIn<GamePlayPause>(scene), nullptr);
    EXPECT_TRUE(scene->getBlurMask()->isVisible());
    EXPECT_TRUE(scene->getBlurMask()->getTouchBlocker()->isEnabled());
    // The world is hidden some frames after the pause begins, not necessarily within pauseGame
    // itself, so the check waits for two.
    stage().frames(2);
    EXPECT_FALSE(scene->getCameraNode()->isVisible()) << "the snapshot stands in for the world";

    scene->resumeGame();
    // No frame runs after resumeGame: the page must be gone, the world visible and the touches
    // free by the time it returns.
    EXPECT_EQ(scene->getPauseUI()->childCount(), 0u);
    EXPECT_TRUE(scene->getCameraNode()->isVisible());
    EXPECT_FALSE(scene->getBlurMask()->getTouchBlocker()->isEnabled());
}

TEST_F(GamePlaySceneTest, AChestPausesTheLevelIntoItsOverlayAndClosingItResumes) {
    returningPlayer();
    GamePlayScene* scene = openLevel(normalLevel(1001));
    ASSERT_NE(scene, nullptr);
    ChestSceneLink* link = ChestSceneLink::running();
    ASSERT_NE(link, nullptr) << "a running gameplay scene answers the chest";
    // The level is paused before the overlay is opened. The link only passes the chest's id and
    // its point, and the scene puts the overlay among its pages.
    link->pauseGameChest();
    ASSERT_TRUE(link->openChestOverlay(7, brisk::Vec2(300.0f, 500.0f)));
    ChestLayer* overlay = pageIn<ChestLayer>(scene);
    ASSERT_NE(overlay, nullptr) << "the overlay stands in the scene's page layer";
    EXPECT_EQ(overlay->chestId(), 7);
    EXPECT_FALSE(scene->getCameraNode()->isVisible());

    // Closing does both jobs in one call: it takes the overlay off the page layer and resumes the
    // level, with no frame in between.
    overlay->closeChest();
    EXPECT_EQ(pageIn<ChestLayer>(scene), nullptr);
    EXPECT_TRUE(scene->getCameraNode()->isVisible()) << "play resumes";
}

TEST_F(GamePlaySceneTest, LeavingAStartedPlaySavesThePropertyAndGoesHome) {
    returningPlayer();
    GamePlayScene* scene = openLevel(normalLevel(1001));
    ASSERT_NE(scene, nullptr);
    scene->exitGameToMenu();
    // Touches are blocked as soon as leaving begins, so a second tap cannot start something else
    // while the menu is on its way.
    EXPECT_TRUE(scene->getBlurMask()->getTouchBlocker()->isEnabled());
    settle(1.0f);
    EXPECT_NE(dynamic_cast<GameMenuScene*>(brisk::Stage::shared().runningScene()), nullptr);
    // The static pointer must be null once the scene has left, or later code would reach a scene
    // that no longer exists.
    EXPECT_EQ(GamePlayScene::instance, nullptr) << "the old scene is gone";
}

// Scenes replace one another while the old one still holds its ball in a bucket: what the old scene's
// views do as they leave must stay inside the old scene.
TEST_F(GamePlaySceneTest, ScenesOpenedInARowEachKeepTheirBallAndJointToThemselves) {
    returningPlayer();
    // Opens level 1002 and steps frame by frame until the ball has a mouse joint, the sign that a
    // bucket holds it. Returns null if the level did not open or the ball was not caught within
    // 120 frames.
    auto openHeld = [this]() -> GamePlayScene* {
        GamePlayScene* scene = openLevel(normalLevel(1002));
        if (scene == nullptr || scene->getPlayView() == nullptr) return nullptr;
        for (int frame = 0; frame < 120; ++frame) {
            BallView* ball = scene->getPlayView()->getBallView();
            if (ball != nullptr && ball->getMouseJoint() != nullptr) return scene;
            stage().frames(1);
        }
        ADD_FAILURE() << "the ball never settled in a bucket";
        return nullptr;
    };
    GamePlayScene* first = openHeld();
    ASSERT_NE(first, nullptr);
    GamePlayScene* second = openHeld();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_EQ(GamePlayScene::instance, second);
    // The second scene's ball is fetched before the first scene leaves, so the checks after the
    // next frames look at the ball that scene could have disturbed.
    BallView* ball = second->getPlayView()->getBallView();
    stage().frames(2);  // the first scene has left the stage
    EXPECT_NE(ball->getMouseJoint(), nullptr) << "the old scene's buckets let go of their own ball only";
    EXPECT_TRUE(ball->isHeld());

    // This round passes through the menu, so the gameplay scene leaves without another one taking
    // over. A level opened afterwards must still catch its ball.
    brisk::Stage::shared().replaceScene(GameMenuScene::create());
    stage().frames(2);
    ASSERT_NE(openHeld(), nullptr);
    stage().frames(2);
}

// The goal over the kinds of level, first or later clears, with and without all the food.
class GamePlaySceneGoalTest : public GamePlaySceneTest {
protected:
    void SetUp() override {
        GamePlaySceneTest::SetUp();
        // Starts the host that records platform calls, which the leaderboard test reads back
        // through callsOf.
        brisk::hosttest::startTestHost();
    }
    // Plays a level to its goal without simulating the ball: it collects the food, sets the clock,
    // and raises the finish event. Returns null if the scene did not open. The level must be
    // readable, since the play view is used directly.
    GamePlayScene* reachGoal(InfoLevel* level, bool allFood, int centiseconds) {
        GamePlayScene* scene = openLevel(level);
        if (scene == nullptr) return nullptr;
        // Leaving out a single piece is the closest case to a full collection: with 5 foods, 4 are
        // collected.
        const int food = scene->getCollectTotal() - (allFood ? 0 : 1);
        for (int i = 0; i < food; ++i) scene->addCollection(1);
        GamePlayTimer::beforeS = 1.0f;
        // For 1500 the clock reads 16.001 against a start of 1.0, which is 15.001 s. The extra
        // millisecond keeps float rounding from falling just short and giving 1499 hundredths.
        GamePlayTimer::currentS = 1.0f + static_cast<float>(centiseconds) / 100.0f + 0.001f;
        scene->updateProgress(100);
        scene->getPlayView()->events().onFinishGame(Vec2(0, 0));
        return scene;
    }
};

TEST_F(GamePlaySceneGoalTest, RewardsRecordsAndSkinsAtTheGoal) {
    // Rewards come on a first clear, with or without all the food. A skin is unlocked and selected
    // whenever all the food was collected, even on a later clear.
    struct Case {
        bool skin;
        bool clearedBefore;
        bool allFood;
        bool rewards;
        // A normal level records any first time and afterwards only a better one. A skin level
        // records a time only when all its food was collected.
        bool newRecord;
        bool skinUnlocked;
    } cases[] = {
        {false, false, true, true, true, false},  {false, false, false, true, true, false},
        {false, true, true, false, false, false}, {false, true, false, false, false, false},
        {true, false, true, true, true, true},    {true, false, false, true, false, false},
        {true, true, true, false, true, true},    {true, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Each case starts from empty saves, or a clear from an earlier row would count as
        // clearedBefore in the next one.
        forgetSaves();
        returningPlayer();
        // Starting from zero shields makes the final count equal to the reward alone.
        player().shield.setValue(0);
        InfoLevel* level = c.skin ? skinLevel(2001) : normalLevel(1001);
        ASSERT_NE(level, nullptr);
        if (c.clearedBefore) {
            // Progress 100 marks the level as cleared. The stored 1000 beats the run's 1500, so a
            // normal level keeps it, while -1 means no time yet, so a full skin clear sets the
            // record.
            LevelPlayData* record = LevelData::getInstance()->getLevelData(level);
            record->progress = 100;
            // A skin level cleared without all its food keeps no best time.
            record->fastTime.setValue(c.skin ? -1 : 1000);
        }
        // Read before the level opens, so the check covers the whole play: the net change in balls
        // must be exactly the reward.
        const int balls = player().ball.getValue();
        GamePlayScene* scene = reachGoal(level, c.allFood, 1500);
        ASSERT_NE(scene, nullptr);
        const std::string label = std::string(c.skin ? "skin" : "normal") + (c.clearedBefore ? " later" : " first") +
                                  (c.allFood ? " all food" : " food missing");
        const GamePlayScene::GameResult& result = GamePlayScene::gameResult;
        EXPECT_EQ(result.reward0, c.rewards ? level->reward0.getValue() : 0) << label;
        EXPECT_EQ(player().ball.getValue(), balls + result.reward0) << label;
        EXPECT_EQ(player().shield.getValue(), result.reward1) << label;
        LevelPlayData* record = scene->getPlayingData();
        EXPECT_EQ(record->progress, 100) << label;
        EXPECT_EQ(record->fastTime.getValue() == 1500, c.newRecord) << label;
        // The skin id is looked up for normal levels too, so those rows prove that their goal
        // leaves this skin alone.
        const int skinId = static_cast<InfoLevelS*>(skinLevel(2001))->skin;
        EXPECT_EQ(player().isSkinUnlocked(skinId) && player().selectedSkin == skinId, c.skinUnlocked) << label;
        EXPECT_FALSE(player().firstPlay) << label;
    }
}

TEST_F(GamePlaySceneGoalTest, OnlyBestTimesAboveOneSecondReachTheLeaderboard) {
    for (const int time : {100, 101}) {
        forgetSaves();
        returningPlayer();
        // The host's record may already hold uploads, so the test compares the count before and
        // after the goal.
        const std::size_t before = brisk::hosttest::callsOf("LeaderBoard", "uploadScore").size();
        ASSERT_NE(reachGoal(normalLevel(1001), true, time), nullptr);
        const auto uploads = brisk::hosttest::callsOf("LeaderBoard", "uploadScore");
        // Exactly 100 hundredths, one second, is still refused, and 101 is the first time to be
        // sent.
        if (time == 100) {
            EXPECT_EQ(uploads.size(), before);
        } else {
            ASSERT_EQ(uploads.size(), before + 1);
            // The score travels in hundredths, not in seconds, followed by the board's name.
            EXPECT_EQ(uploads.back().args, "[101,\"board_level_01\"]");
        }
    }
}

TEST_F(GamePlaySceneGoalTest, TheGoalSavesBothDocumentsAndEndsOnTheResultPage) {
    returningPlayer();
    GamePlayScene* scene = reachGoal(normalLevel(1001), true, 1234);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->getBlurMask()->getTouchBlocker()->isEnabled());
    // The finish takes two events: onFinishGame has already settled the result and blocked
    // touches, and onFinishView lets the scene move on to its result page, which is up after 2.6
    // s.
    scene->getPlayView()->events().onFinishView();
    settle(2.6f);
    GamePlayResult* page = pageIn<GamePlayResult>(scene);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->getBottomView() == &GamePlayResult::viewBottomClear);

    // What a new process reads back.
    resetData();
    // Both values are fetched afresh after the reset, so they come from what was saved: firstPlay
    // from the player's document and the 1234 hundredths from the levels' one.
    EXPECT_FALSE(player().firstPlay);
    EXPECT_EQ(LevelData::getInstance()->getLevelData(normalLevel(1001))->fastTime.getValue(), 1234);
}

}  // namespace
