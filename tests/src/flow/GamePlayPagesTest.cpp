// The pages of the gameplay scene: which views the result page shows, the ball clock, the rewarded-video
// offers through the host's simulated ads, the pause page, the shield offer and the death page.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "data/LevelPlayData.h"
#include "engine/input/TouchListener.h"
#include "engine/render/TextLabel.h"
#include "flow/GamePlayPause.h"
#include "flow/GamePlayPauseDead.h"
#include "flow/GamePlayPauseShield.h"
#include "platform/SdkAds.h"
#include "tests/host/HostTestSupport.h"
#include "tests/src/flow/FlowSceneRoot.h"
#include "ui/SmartLabel.h"
#include "world/CameraRenderNode.h"
#include "tests/src/support/EventJournal.h"
#include "world/GamePlayCache.h"
#include "world/GamePlayView.h"

namespace {

using brisk::Vec2;
using flowtest::FlowSceneRoot;

// Opens pages on a real gameplay scene and lets the simulated host answer their video requests.
// Game steps are run with settle, while anything that depends on a video goes through waitFrames.
class GamePlayPagesTest : public FlowSceneRoot {
protected:
    // Both host values are set for each test, because one test turns the reward off and TearDown
    // turns the network off.
    void SetUp() override {
        FlowSceneRoot::SetUp();
        brisk::hosttest::startTestHost();
        hostSet("video.reward", "true");
        hostSet("network", "true");
    }
    // Puts back the host values a test may have changed, then lets a video that is still playing
    // come to its end before the base class takes the scene down.
    void TearDown() override {
        hostSet("network", "false");
        hostSet("video.ready", "true");
        waitFrames([] { return !SdkAds::getInstance()->isVideoPlaying(); });
        FlowSceneRoot::TearDown();
    }
    static void hostSet(const std::string& key, const std::string& value) { brisk::hosttest::hostSet(key, value); }
    // Runs frames while real time passes (the host plays its videos on the wall clock).
    bool waitFrames(const std::function<bool()>& done) {
        // The steady clock keeps the ten-second limit independent of changes to the system time.
        // The condition is tested before the first frame, so one that already holds costs no
        // frame.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            stage().frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // Tests wait for this before they ask for a video: without one ready the page shows a notice
    // and plays nothing.
    bool videoReady() {
        return waitFrames([] { return SdkAds::getInstance()->isVideoReady(); });
    }
    // A failed play of the first level, its result page open and answering touches.
    GamePlayResult* failedPage(GamePlayScene*& scene) {
        returningPlayer();
        // The caller's pointer is set even when the level does not open. The page returned is then
        // null too, so checking the page covers both.
        scene = openLevel(normalLevel(1001));
        if (scene == nullptr) return nullptr;
        scene->failGameView();
        settle();
        return pageIn<GamePlayResult>(scene);
    }
    static std::size_t notices(GamePlayScene* scene) {
        std::size_t count = 0;
        // Each comparison adds 0 or 1. Notices are recognised by their z-order among the scene's
        // direct children, so callers compare the count before and after.
        for (brisk::Node* child : scene->children()) count += child->localZOrder() == 999;
        return count;
    }
};

TEST_F(GamePlayPagesTest, ResultViewFollowsTheProgressAndTheBalls) {
    // After a play the progress decides: 99 is failed, 100 is clear. Before a play the progress of
    // 40 plays no part and the balls decide: 3 give the start view, 0 the poor view with its
    // clock.
    struct Case {
        bool played;
        int progress;
        int balls;
        GamePlayResult::BottomView view;
        bool clock;
    } cases[] = {
        {true, 99, 5, &GamePlayResult::viewBottomFailed, false},
        {true, 100, 5, &GamePlayResult::viewBottomClear, false},
        {false, 40, 3, &GamePlayResult::viewBottomStart, false},
        {false, 40, 0, &GamePlayResult::viewBottomPoor, true},
    };
    returningPlayer();
    GamePlayScene* scene = openLevel(normalLevel(1001));
    ASSERT_NE(scene, nullptr);
    for (const Case& c : cases) {
        player().ball.setValue(c.balls);
        // Without balls the wait has to start now, or the clock would have run out already and the
        // poor view would not stay.
        player().ball_recovery_ms = c.balls == 0 ? SaveClock::toStored32(SaveClock::nowMilliseconds()) : 0;
        // The result is static and is filled in before the page is created, since the page chooses
        // its view from it.
        GamePlayScene::gameResult.played = c.played;
        GamePlayScene::gameResult.progress = c.progress;
        GamePlayResult* page = GamePlayResult::create();
        ASSERT_NE(page, nullptr);
        scene->getPauseUI()->addChild(page, 3);
        EXPECT_TRUE(page->getBottomView() == c.view) << c.progress << " " << c.balls;
        EXPECT_EQ(page->getClockLabel() != nullptr, c.clock) << c.progress << " " << c.balls;
        // The clock takes the place of the status view, so exactly one of the two labels exists.
        EXPECT_EQ(page->getPercentLabel() != nullptr, !c.clock);
        // Removed at once, so that pages do not pile up from case to case.
        page->removeFromParent();
    }
}

TEST_F(GamePlayPagesTest, StatusCountsUpToTheProgressAndColoursTheFood) {
    returningPlayer();
    GamePlayScene* scene = openLevel(normalLevel(1001));
    ASSERT_NE(scene, nullptr);
    GamePlayScene::gameResult.played = true;
    GamePlayScene::gameResult.progress = 100;
    GamePlayScene::gameResult.total = 3;
    GamePlayScene::gameResult.collected = 3;
    GamePlayResult* page = GamePlayResult::create();
    scene->getPauseUI()->addChild(page, 3);
    // Long enough for the percentage to finish counting; the label is compared with its final
    // text.
    settle(2.2f);
    EXPECT_EQ(page->getPercentLabel()->string(), "100%");
    EXPECT_EQ(page->getCollectionLabel()->string(), "3");
    EXPECT_EQ(page->getCollectionLabel()->textColor(), brisk::Rgba8(255, 191, 31, 255));
    EXPECT_FALSE(page->getTouchBlocker()->isEnabled()) << "the page answers once it has swung in";

    // A level without food shows a dash instead of a zero. The text is there at once, so no frames
    // are run before it is read.
    GamePlayScene::gameResult.total = 0;
    GamePlayScene::gameResult.collected = 0;
    GamePlayResult* empty = GamePlayResult::create();
    scene->getPauseUI()->addChild(empty, 3);
    EXPECT_EQ(empty->getCollectionLabel()->string(), "-");
}

TEST_F(GamePlayPagesTest, BallClockShowsTheSecondsLeftAndTurnsIntoTheStartView) {
    returningPlayer(0);
    const std::int64_t now = SaveClock::nowMilliseconds();
    // Of the 120000 ms wait, 120000 - 5075 = 114925 ms have passed, so 5075 ms are left and the
    // label reads 5.07.
    player().ball_recovery_ms = SaveClock::toStored32(now - (120000 - 5075));
    GamePlayScene* scene = openLevel(normalLevel(1001));
    ASSERT_NE(scene, nullptr);
    GamePlayResult* page = pageIn<GamePlayResult>(scene);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->getClockLabel(), nullptr);
    EXPECT_EQ(page->getClockLabel()->string(), "5.07");

    // The clock runs out: two balls, the start view, the status view turning in.
    SaveClock::setForTesting([now] { return (now + 6000) * SaveClock::kNanosPerMillisecond; });
    // The clock now stands 6000 ms later, past the 5075 ms that were left, so a single frame is
    // enough to end the wait.
    stage().frames(1);
    EXPECT_EQ(player().ball.getValue(), 2);
    EXPECT_TRUE(page->getBottomView() == &GamePlayResult::viewBottomStart);
    // The percent label comes with the status view, which needs this time to turn in.
    settle(1.0f);
    EXPECT_NE(page->getPercentLabel(), nullptr);
}

TEST_F(GamePlayPagesTest, FreeShieldVideoGrantsCountsSavesAndRebuilds) {
    GamePlayScene* scene = nullptr;
    GamePlayResult* page = failedPage(scene);
    ASSERT_NE(page, nullptr);
    player().free_reward_day = SaveClock::today();  // no daily refill when the document is read back
    player().freeShield.setValue(1);
    // Counting the grant as an ordinary one would make -1 + 1 = 0 and take the unlimited shields
    // away.
    player().shield.setValue(-1);  // unlimited shields stay unlimited
    ASSERT_TRUE(videoReady());
    page->activeFreeShield();
    EXPECT_TRUE(page->getTouchBlocker()->isEnabled()) << "the page holds still while the video plays";
    // The blocker going off marks the end of the video and of its handling, so the counts are read
    // only after it.
    ASSERT_TRUE(waitFrames([page] { return !page->getTouchBlocker()->isEnabled(); }));
    EXPECT_EQ(player().freeShield.getValue(), 0);
    EXPECT_EQ(player().shield.getValue(), -1);
    EXPECT_TRUE(page->getBottomView() == &GamePlayResult::viewBottomFailed);
    const auto events = brisk::hosttest::callsOf("StatisticsManager", "logEvent");
    ASSERT_FALSE(events.empty());

    // Reads the player's data back from storage, so the 0 can no longer come from memory.
    resetData();
    EXPECT_EQ(player().freeShield.getValue(), 0) << "the grant was saved";
}

TEST_F(GamePlayPagesTest, VideoWithoutAwardGrantsNothing) {
    GamePlayScene* scene = nullptr;
    GamePlayResult* page = failedPage(scene);
    ASSERT_NE(page, nullptr);
    // Neither count is at zero, so a wrong grant would show in both: 3 would fall and 2 would
    // rise.
    player().freeShield.setValue(3);
    player().shield.setValue(2);
    hostSet("video.reward", "false");
    // The video has to be ready and play, otherwise this would exercise the notice for a missing
    // video instead.
    ASSERT_TRUE(videoReady());
    page->activeFreeShield();
    ASSERT_TRUE(waitFrames([page] { return !page->getTouchBlocker()->isEnabled(); }));
    EXPECT_EQ(player().freeShield.getValue(), 3);
    EXPECT_EQ(player().shield.getValue(), 2);
}

TEST_F(GamePlayPagesTest, NoVideoReadyShowsTheNetworkNotice) {
    GamePlayScene* scene = nullptr;
    GamePlayResult* page = failedPage(scene);
    ASSERT_NE(page, nullptr);
    // Turned off only after the page is open; TearDown turns it on again for the tests that
    // follow.
    hostSet("video.ready", "false");
    player().key.setValue(0);
    const std::size_t before = notices(scene);
    page->activeFreeKey();
    EXPECT_EQ(notices(scene), before + 1);
    // No video started, so the page must not be left blocked: no end of a video would come to
    // release it.
    EXPECT_FALSE(page->getTouchBlocker()->isEnabled());
    EXPECT_EQ(player().key.getValue(), 0);
}

TEST_F(GamePlayPagesTest, PauseContinueResumesAndExitGoesHome) {
    returningPlayer();
    GamePlayScene* scene = openLevel(normalLevel(1001));
    ASSERT_NE(scene, nullptr);
    scene->pauseGame();
    settle();
    GamePlayPause* pause = pageIn<GamePlayPause>(scene);
    ASSERT_NE(pause, nullptr);
    EXPECT_FALSE(pause->getTouchBlocker()->isEnabled());
    pause->doContinue();
    settle();
    // Continuing has to do both: empty the pause layer and show the camera node again.
    EXPECT_EQ(scene->getPauseUI()->childCount(), 0u);
    EXPECT_TRUE(scene->getCameraNode()->isVisible());
}

// A tall screen moves the panel away from the canvas's middle; the outside test follows the panel.
TEST_F(GamePlayPagesTest, ShieldOfferClosesOnTouchesOutsideItsPanel) {
    // The screen is set before the level opens, so the scene and the offer are laid out for it.
    // 720 units of width on 1080 pixels make 1560 units of height.
    brisk::Stage::shared().setFrameSize({1080, 2340});
    brisk::Stage::shared().setDesignResolution({720, 1280}, brisk::ResolutionPolicy::FixedWidth);
    returningPlayer();
    GamePlayScene* scene = openLevel(normalLevel(1001));
    ASSERT_NE(scene, nullptr);
    GamePlayPauseShield* offer = GamePlayPauseShield::create();
    ASSERT_NE(offer, nullptr);
    scene->getPauseUI()->addChild(offer, 3);
    settle();
    const float middle = brisk::Stage::shared().visibleSize().height / 2;  // 780 on this screen
    struct Case {
        Vec2 point;
        bool inside;
    } cases[] = {
        {{360, middle}, true},           {{360, 400}, false},  // inside the old fixed box, below the panel
        {{60, middle}, false},           {{61, middle}, true},  // the panel's left edge: 20 + 40
        {{674, middle}, true},           {{675, middle}, false},
        {{360, middle - 275}, false},    {{360, middle + 270}, false},
    };
    // The side edges lie between 60 and 61 and between 674 and 675. Vertically 780 - 275 = 505 and
    // 780 + 270 = 1050 are both already outside.
    for (const Case& c : cases) EXPECT_EQ(offer->isInsidePanel(c.point), c.inside) << c.point.x << "," << c.point.y;

    // 200 is well below 505, the lower point found outside the panel.
    tap(Vec2(360, 200));
    settle();
    EXPECT_EQ(scene->getPauseUI()->childCount(), 0u) << "a touch outside the panel continues";
}

TEST_F(GamePlayPagesTest, StartShieldVideoShieldsTheBallOnceAndResumes) {
    returningPlayer();
    GamePlayScene* scene = openLevel(normalLevel(1001));
    ASSERT_NE(scene, nullptr);
    // The view reports to a journal for this case alone.
    testsupport::EventJournal journal;
    // The journal takes the scene's place as receiver, so the shield event is counted here instead
    // of reaching the scene.
    scene->getPlayView()->setEvents(&journal);
    scene->pauseGame();  // any pause stands for the page's own
    GamePlayPauseShield* offer = GamePlayPauseShield::create();
    // Clears the page that pauseGame opened. The offer is then the only child, and an empty layer
    // means that it has closed.
    scene->getPauseUI()->removeAllChildren();
    scene->getPauseUI()->addChild(offer, 3);
    settle();
    ASSERT_TRUE(videoReady());
    offer->tryShield();
    ASSERT_TRUE(waitFrames([scene] { return scene->getPauseUI()->childCount() == 0; }));
    EXPECT_EQ(journal.count("shieldActive"), 1);
    // The journal is a local and ends with this test while the scene lives on, so the view must
    // not keep pointing at it.
    scene->getPlayView()->setEvents(scene);
}

TEST_F(GamePlayPagesTest, DeathPageTellsTheDistanceAndTradesAVideoForLives) {
    returningPlayer();
    GamePlayScene* scene = openLevel(normalLevel(1001));
    ASSERT_NE(scene, nullptr);
    scene->updateCheckPoint(25);
    // No lives at first, so the 3 read after the video can only come from its reward.
    player().lives.setValue(0);
    GamePlayPauseDead* page = GamePlayPauseDead::create();
    ASSERT_NE(page, nullptr);
    scene->getPauseUI()->addChild(page, 3);
    settle();
    // Asked of the scene rather than written as a number, so the check holds whatever checkpoints
    // the level has.
    const int next = scene->checkNextCheckPoint(nullptr);
    EXPECT_EQ(page->getDistanceLabel()->string(), std::to_string(next) + "%");

    ASSERT_TRUE(videoReady());
    page->activeFreeHeart();
    ASSERT_TRUE(waitFrames([page] { return !page->getTouchBlocker()->isEnabled(); }));
    EXPECT_EQ(player().lives.getValue(), 3);
    // The count itself is already 3; the label is read only after it has had time to follow.
    settle(0.4f);
    EXPECT_EQ(page->getLivesLabel()->string(), "3");

    page->doRevive();
    // The life is taken at once, 3 - 1 = 2, while the page needs the following frames to close.
    EXPECT_EQ(player().lives.getValue(), 2);
    settle();
    EXPECT_EQ(scene->getPauseUI()->childCount(), 0u) << "revived at the checkpoint";
}

TEST_F(GamePlayPagesTest, DeathPageCloseButtonFailsThePlay) {
    returningPlayer();
    GamePlayScene* scene = openLevel(normalLevel(1001));
    ASSERT_NE(scene, nullptr);
    // Lives are left over, so the play fails because of the button and not for want of lives.
    player().lives.setValue(2);
    GamePlayPauseDead* page = GamePlayPauseDead::create();
    scene->getPauseUI()->addChild(page, 3);
    settle();
    // Despite its name this does not start the level again: it ends the play as failed and brings
    // up the result page.
    page->doRestart();
    settle();
    GamePlayResult* result = pageIn<GamePlayResult>(scene);
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->getBottomView() == &GamePlayResult::viewBottomFailed);
}

}  // namespace
