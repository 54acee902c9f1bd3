// The bridge's named callbacks as Java reaches them, and the start through initNative.
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "platform/NativeEntryHooks.h"
#include "tests/src/support/AdsRoot.h"

namespace {

// Callbacks enter by name through PlatformBridge, mostly from a separate thread, and their effects
// are checked after a frame. Void reports are queued and take effect when frame() runs on the
// test's thread, which acts as the GL thread, while a text query answers at once on the calling
// thread. Setup starts the mediation, and queue 1 loads on init. Tests that set readiness
// themselves therefore cancel that loading first.
class AdsBridge : public testsupport::AdsRoot {
protected:
    void SetUp() override {
        AdsRoot::SetUp();
        writeConfig(R"({"s":{"extraArgs":"level:extra-for-level"}})", object({scene("main", 1), scene("idle", 2)}),
                    object({group(1, 1, "1", "\"initLoad\":1,\"subTimeout\":1"), group(2, 1, "2")}),
                    object({unit(1, 1, "video"), unit(2, 2, "page")}));
        // The entry has to be installed before initNative, since it is what makes that call start
        // the mediation.
        AdsGroupPlatformTool::installNativeEntry();
        gamecore::NativeEntryHooks::initNative();
    }
    // Java's threads call in from elsewhere.
    static void fromJavaThread(const std::function<void()>& call) { std::thread(call).join(); }
};

TEST_F(AdsBridge, InitNativeStartsTheMediation) {
    // The two units differ in type, so neither stands in for the other.
    EXPECT_EQ(javaCalls("doAdsInit").size(), 2u) << "one unit per platform and type";
    EXPECT_TRUE(ads().getQueue(1)->loading) << "the queue that loads on init";
    EXPECT_FALSE(ads().getQueue(2)->loading);
    std::string answer;
    fromJavaThread([&] { answer = PlatformBridge::getNativeString("getAdsSettingExtraArgs", 0, "level"); });
    EXPECT_EQ(answer, "extra-for-level");
    EXPECT_EQ(PlatformBridge::getNativeString("getAdsSettingExtraArgs", 0, "absent"), "");

    // A second start reloads, stopping the old loading threads, and initialises the networks again.
    AdsQueue* before = ads().getQueue(1);
    // A live thread is required here, otherwise the second start would not exercise the stopping
    // at all.
    ASSERT_TRUE(before->threadRunning);
    forgetJavaCalls();
    gamecore::NativeEntryHooks::initNative();
    EXPECT_EQ(javaCalls("doAdsInit").size(), 2u);
    ads().cancelAdsSceneLoading("main");
}

TEST_F(AdsBridge, ReportsFromJavaThreadsChangeStateOnlyOnTheGlThread) {
    // Stops the queue that started on init, so its own loading does not interfere with the
    // readiness checked below.
    ads().cancelAdsSceneLoading("main");
    fromJavaThread([] { PlatformBridge::callNativeVoid("onAdsReady", 0, "video"); });
    EXPECT_FALSE(unitOf(100).ready) << "queued for the GL thread";
    frame();
    EXPECT_TRUE(unitOf(100).ready);
    fromJavaThread([] { PlatformBridge::callNativeVoid("onAdsLoadError", 1, "video"); });
    frame();
    EXPECT_FALSE(unitOf(100).ready);
}

TEST_F(AdsBridge, ClosesCountTheRewardOnlyForTheTextOne) {
    ads().cancelAdsSceneLoading("main");
    const int before = player().fb_log_daily_video;
    // Of the four texts only "1" counts, so "true" is no reward and the total rises by one. All
    // four still end the show.
    for (const char* text : {"1", "true", "0", ""}) {
        // A close ends the show, so each round has to make the unit ready and show it again.
        ads()._onPlacementReady("video", false);
        setJavaReady("video", true);
        ASSERT_NE(ads().showAdsScene("main", "", nullptr), nullptr);
        fromJavaThread([text] { PlatformBridge::callNativeVoid("onAdsClosed", 100, text); });
        frame();
        EXPECT_FALSE(unitOf(100).shown) << text;
    }
    EXPECT_EQ(player().fb_log_daily_video, before + 1);
    fromJavaThread([] { PlatformBridge::callNativeVoid("onAdsClosed", 4242, "1"); });
    frame();
    EXPECT_EQ(player().fb_log_daily_video, before + 1);
}

// A request for a scene that is not ready is logged and goes no further: no show and no load. With
// a ready unit the same callback leads to exactly one show.
TEST_F(AdsBridge, SceneRequestsShowOnlyAReadyUnit) {
    ads().cancelAdsSceneLoading("main");
    frame();  // the loads the started queue posted before it stopped
    // Clears the record only after that frame, so late loads are not taken for loads caused by the
    // request.
    forgetJavaCalls();
    brisk::LogCapture log;
    fromJavaThread([] { PlatformBridge::callNativeVoid("showAdsScene", 0, "idle"); });
    frame();
    EXPECT_TRUE(log.contains("Ads_Page_Require: idle"));
    EXPECT_TRUE(javaCalls("showAds").empty());
    EXPECT_TRUE(loadedPlacements().empty()) << "no load is started";

    ads()._onPlacementReady("video", false);
    setJavaReady("video", true);
    fromJavaThread([] { PlatformBridge::callNativeVoid("showAdsScene", 0, "main"); });
    frame();
    const auto shows = javaCalls("showAds");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].instanceId, 100);
    // The request came from another thread, but the call into Java must be made on the thread that
    // runs the frames.
    EXPECT_EQ(shows[0].thread, std::this_thread::get_id());
}

}  // namespace
