// The controller's scene operations, closes with their reward hand-over, the no-ads set and the logs.
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "tests/src/support/AdsRoot.h"

namespace {

// The tests drive one controller through ready reports, shows and closes, and check what reaches
// the callback, the player's video counter, the notices and the log. Unit 1 becomes instance 100
// and unit 2 instance 200, the ids used in the close events. A show needs readiness on both sides,
// the reported state and Java's own answer, and showReady sets both first. Reloading frees the
// units, so pointers and references to them must be fetched again afterwards.
class AdsController : public testsupport::AdsRoot {
protected:
    // "main": queue 1 of rewarded videos (unit 1, closing loads again); "pages": queue 2 of a page
    // (unit 2, destroyed on close); "none": no queue; "lost": a queue that does not exist.
    void SetUp() override {
        AdsRoot::SetUp();
        // The two queues differ on purpose: a close of the video leads to a new load, a close of
        // the page to a destroy.
        writeConfig("{}", object({scene("main", 1), scene("pages", 2), scene("none", 0), scene("lost", 7)}),
                    object({group(1, 1, "1", "\"closeLoad\":1"), group(2, 1, "2")}),
                    object({unit(1, 1, "video"), unit(2, 2, "page", "\"destroyOnClose\":1")}));
        reloaded();
    }
    // Returns what showAdsScene returns: the shown unit, or null when nothing was shown.
    AdsUnit* showReady(const std::string& scene, const std::string& placement, const AdsGroupController::CloseCallback& cb) {
        ads()._onPlacementReady(placement, false);
        setJavaReady(placement, true);
        return ads().showAdsScene(scene, "", cb);
    }
    // Notices are recognised by their z-order of 999 among the scene's direct children. They are
    // not removed between closes, so the count adds up within a test.
    int notices() {
        int count = 0;
        for (brisk::Node* child : stage().scene()->children()) count += child->localZOrder() == 999 ? 1 : 0;
        return count;
    }
};

TEST_F(AdsController, ScenesWithoutAQueue) {
    int calls = 0;
    // The starting values are the opposite of the expected ones, so a null unit and a false reward
    // can only come from the callback.
    AdsUnit* seen = &unitOf(100);
    bool rewarded = true;
    EXPECT_EQ(ads().showAdsScene("none", "", [&](AdsUnit* u, bool r) {
        ++calls;
        seen = u;
        rewarded = r;
    }), nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, nullptr);
    EXPECT_FALSE(rewarded);
    EXPECT_EQ(ads().showAdsScene("absent", "", [&](AdsUnit*, bool) { ++calls; }), nullptr);
    EXPECT_EQ(calls, 2) << "an unknown scene answers the callback too";
    EXPECT_EQ(ads().showAdsScene("lost", "", [&](AdsUnit*, bool) { ++calls; }), nullptr);
    EXPECT_EQ(calls, 2) << "a missing queue does not";

    EXPECT_FALSE(ads().isAdsSceneReady("none", 0));
    // A scene without a queue survives the call. For "pages" the scene and its queue both go,
    // while the units remain reachable by instance id.
    ads().destroyAdsScene("none");
    EXPECT_NE(ads().getAdsScene("none"), nullptr);
    ads().destroyAdsScene("pages");
    EXPECT_EQ(ads().getAdsScene("pages"), nullptr);
    EXPECT_EQ(ads().getQueue(2), nullptr);
    EXPECT_NE(ads().getAdsUnit(200), nullptr) << "the units stay";
    EXPECT_EQ(ads().getAdsSceneQueueCount("lost"), 0);
}

// The counter rises only for a rewarded video. An unrewarded video raises a notice instead, and a
// page does neither, even when its close reports a reward.
TEST_F(AdsController, ClosesHandTheRewardToTheGameOnlyForVideos) {
    const int before = player().fb_log_daily_video;
    ASSERT_EQ(showReady("main", "video", nullptr), &unitOf(100));
    ads()._onUnitClosedEvent(100, true);
    EXPECT_EQ(player().fb_log_daily_video, before + 1);
    EXPECT_EQ(notices(), 0);

    ASSERT_EQ(showReady("main", "video", nullptr), &unitOf(100));
    ads()._onUnitClosedEvent(100, false);
    EXPECT_EQ(player().fb_log_daily_video, before + 1);
    EXPECT_EQ(notices(), 1) << "the video-cancelled notice";

    ASSERT_EQ(showReady("pages", "page", nullptr), &unitOf(200));
    ads()._onUnitClosedEvent(200, true);
    // No unit has instance 4242, so this close must pass without a count or a notice.
    ads()._onUnitClosedEvent(4242, true);
    EXPECT_EQ(player().fb_log_daily_video, before + 1);
    EXPECT_EQ(notices(), 1);
    EXPECT_TRUE(unitOf(200).destroyed) << "destroyed on close";
    // The video was closed twice before this, so a single call shows that only the page, with
    // destroyOnClose set, was destroyed.
    EXPECT_EQ(javaCalls("destroyAds").size(), 1u);
}

// The first close uses up the callback. A repeated report for the same instance finds none left,
// so the game cannot be told of one show twice.
TEST_F(AdsController, ACloseCallbackRunsOnceAtTheFirstClose) {
    int calls = 0;
    bool rewarded = false;
    ASSERT_NE(showReady("main", "video", [&](AdsUnit* u, bool r) {
        ++calls;
        rewarded = r;
        EXPECT_EQ(u, &unitOf(100));
    }), nullptr);
    ads()._onUnitClosedEvent(100, true);
    ads()._onUnitClosedEvent(100, true);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(rewarded);
}

// The reload inside the callback frees the unit being closed. Code after the callback must not
// touch that unit, although this queue would normally load again on close.
TEST_F(AdsController, ACloseCallbackMayReloadTheConfiguration) {
    int calls = 0;
    ASSERT_NE(showReady("main", "video", [&](AdsUnit*, bool) {
        ++calls;
        ads().reloadStaticInfos();
    }), nullptr);
    ads()._onUnitClosedEvent(100, false);
    EXPECT_EQ(calls, 1);
    // A show that Java refuses closes inside the show; the reload there must not be followed by a load
    // of the freed unit.
    ads()._onPlacementReady("video", false);
    setJavaReady("video", false);
    // Empties the call record, so a load found below can only come from the refused show.
    forgetJavaCalls();
    EXPECT_EQ(ads().showAdsScene("main", "", [&](AdsUnit*, bool) {
        ++calls;
        ads().reloadStaticInfos();
    }), nullptr);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(loadedPlacements().empty());
}

// The two frames add up to 0.2 s and then 0.4 s, on either side of the 0.3 s delay.
TEST_F(AdsController, AClosingQueueLoadsAgainAfterAShortDelay) {
    ASSERT_NE(showReady("main", "video", nullptr), nullptr);
    setJavaReady("video", false);
    // Holds the loading thread in its pause for as long as loading is true, so the pass cannot
    // finish before the test has looked at the flag.
    AdsQueue::setPassPauseForTesting([](const std::atomic<bool>& loading) {
        while (loading) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    ads()._onUnitClosedEvent(100, true);
    frame(0.2f);
    EXPECT_FALSE(ads().getQueue(1)->loading);
    frame(0.2f);
    EXPECT_TRUE(ads().getQueue(1)->loading) << "0.3 s after the close";
    // The pause set above returns only when loading turns false, which this cancel brings about.
    ads().cancelAdsSceneLoading("main");
}

// The queue's type selects "Video" or "Page" in the line, and a non-empty second argument is
// appended after "by". A scene without a queue writes nothing.
TEST_F(AdsController, RequestAndShowLogLines) {
    brisk::LogCapture log;
    ads().countAdsSceneRequire("main", "");
    ads().countAdsSceneRequire("main", "t");
    ads().countAdsSceneRequire("pages", "");
    ads().countAdsSceneRequire("none", "x");
    EXPECT_TRUE(log.contains("Ads_Video_Require: main\n") || log.text().find("Ads_Video_Require: main") != std::string::npos);
    EXPECT_TRUE(log.contains("Ads_Video_Require: main by t"));
    EXPECT_TRUE(log.contains("Ads_Page_Require: pages"));
    EXPECT_FALSE(log.contains("none"));

    ads()._onPlacementReady("video", false);
    setJavaReady("video", true);
    ASSERT_NE(ads().showAdsScene("main", "shop", nullptr), nullptr);
    EXPECT_TRUE(log.contains("AdsGroupController: unit1 -> Ready"));
    EXPECT_TRUE(log.contains("AdsGroupController: unit1 -> Show"));
    EXPECT_TRUE(log.contains("Ads_Video_Show: unit1 at main by shop"));
    ads()._onUnitClosedEvent(100, true);
    EXPECT_TRUE(log.contains("AdsGroupController: unit1 -> Close"));
}

TEST_F(AdsController, TheNoAdsSetSwitchesATypeOffAcrossRestarts) {
    // Java would answer ready, so the false below can only come from the no-ads set. Java is not
    // even asked, as the empty isAdsReady list confirms.
    setJavaReady("video", true);
    ads().setNoAds(ADS_TYPE_VIDEO, true);
    EXPECT_FALSE(ads().refreshAdsSceneReadyStatusSmartly("main", true));
    ads().loadAdsScene("main", false);
    EXPECT_FALSE(ads().getQueue(1)->loading);
    EXPECT_TRUE(javaCalls("isAdsReady").empty());

    // Dropping the instance and reloading stands in for a restart: only what was stored outside
    // the controller can come back.
    AdsGroupController::destroyInstance();
    EXPECT_TRUE(reloaded().isNoAds(ADS_TYPE_VIDEO)) << "kept under ads_noads";
    ads().setNoAds(ADS_TYPE_VIDEO, false);
    EXPECT_TRUE(ads().refreshAdsSceneReadyStatusSmartly("main", true));
    // Sets a type and clears it before the second restart. A clear that changed only memory would
    // let the stored value return.
    ads().setNoAds(ADS_TYPE_PAGE, true);
    ads().clearNoAds();
    AdsGroupController::destroyInstance();
    EXPECT_FALSE(reloaded().isNoAds(ADS_TYPE_PAGE));
}

// With a size of 2 the five units split into 1|2, 3|4 and 5, which makes three sub-queues. 1|2 and
// 5 hold auto-load units alone and drop out. 3|4 stays because unit 3 is not one, which leaves 1.
TEST_F(AdsController, SubQueueCountsWithoutPureAutoLoadRuns) {
    writeConfig("{}", object({scene("main", 1)}), object({group(1, 1, "1|2|3|4|5", "\"subQueue\":2")}),
                object({unit(1, 1, "a", "\"isAutoLoad\":1"), unit(2, 1, "b", "\"isAutoLoad\":1"), unit(3, 1, "c"),
                        unit(4, 1, "d", "\"isAutoLoad\":1"), unit(5, 1, "e", "\"isAutoLoad\":1")}));
    reloaded();
    EXPECT_EQ(ads().getAdsSceneQueueCount("main"), 3);
    EXPECT_EQ(ads().getAdsSceneQueueCountExcludePureAutoLoadUnitsQueue("main"), 1);
    // This is the configured size, not the length of the last sub-queue, which holds one unit.
    EXPECT_EQ(ads().getAdsSceneSubQueueMembersCount("main"), 2);
}

}  // namespace
