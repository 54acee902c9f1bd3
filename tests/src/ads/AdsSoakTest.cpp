// Java's threads hammering the bridge while the GL thread reloads the configuration and shows scenes:
// nothing crashes, every reward close is counted exactly once, and no close callback runs twice.
// Native threads stand in for Java's (they enter through the same registry entries), so the test also
// runs under ThreadSanitizer, where a JVM cannot.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>

#include "platform/NativeEntryHooks.h"
#include "tests/src/support/AdsRoot.h"

namespace {

class AdsSoak : public testsupport::AdsRoot {
protected:
    static constexpr int kThreads = 4;
    static constexpr int kEventsPerThread = 2500;

    void SetUp() override {
        AdsRoot::SetUp();
        // Video units 1 and 2 share a placement; page unit 3 is destroyed on close now and then.
        writeConfig(R"({"s":{"extraArgs":"k:v"}})", object({scene("video", 1), scene("page", 2)}),
                    object({group(1, 1, "1|2", "\"initLoad\":1,\"closeLoad\":1,\"subTimeout\":1"),
                            group(2, 3, "3|2|1", "\"initLoad\":1,\"closeLoad\":1,\"subQueue\":2,\"loadMethod\":1")}),
                    object({unit(1, 1, "shared", "\"prior\":1"), unit(2, 1, "shared"), unit(3, 2, "page")}));
        // Fast passes: the workers race the GL thread all the time.
        AdsQueue::setPassPauseForTesting([](const std::atomic<bool>& loading) {
            if (loading) std::this_thread::sleep_for(std::chrono::microseconds(200));
        });
        for (const char* placement : {"shared", "page"}) setJavaReady(placement, true);
        AdsGroupPlatformTool::installNativeEntry();
        gamecore::NativeEntryHooks::initNative();
    }
};

TEST_F(AdsSoak, JavaThreadsAgainstGlReloadsAndShows) {
    const int rewardsBefore = player().fb_log_daily_video;
    std::atomic<int> rewardClosesSent{0};
    std::atomic<int> threadsDone{0};
    std::vector<std::thread> java;
    for (int t = 0; t < kThreads; ++t) {
        java.emplace_back([&, t] {
            std::mt19937 random(1234u + t);
            // Video instances 100 (queue 1) and 101 (queue 2); page 300; 999 is nobody.
            const int instances[] = {100, 101, 300, 999};
            for (int i = 0; i < kEventsPerThread; ++i) {
                const int instance = instances[random() % 4];
                switch (random() % 6) {
                case 0: PlatformBridge::callNativeVoid("onAdsReady", 0, random() % 2 ? "shared" : "page"); break;
                case 1: PlatformBridge::callNativeVoid("onAdsLoadError", random() % 2, random() % 2 ? "shared" : "page"); break;
                case 2:
                    if (instance == 300 || instance == 999 || random() % 8 != 0) {
                        if (instance == 100 || instance == 101) ++rewardClosesSent;
                        PlatformBridge::callNativeVoid("onAdsClosed", instance, "1");
                    } else {
                        PlatformBridge::callNativeVoid("onAdsClosed", instance, "0");  // a few cancel notices
                    }
                    break;
                case 3: PlatformBridge::callNativeVoid("showAdsScene", 0, random() % 2 ? "video" : "page"); break;
                case 4: EXPECT_EQ(PlatformBridge::getNativeString("getAdsSettingExtraArgs", 0, "k"), "v"); break;
                default: PlatformBridge::callNativeVoid("onAdsClosed", instance, "true"); break;
                }
            }
            ++threadsDone;
        });
    }

    // The GL thread: frames, reloads (through initNative, as the host would start again) and shows with
    // callbacks that count their calls.
    std::map<int, int> callbackCalls;
    int nextCallback = 0;
    int frames = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (threadsDone < kThreads && std::chrono::steady_clock::now() < deadline) {
        frame();
        ++frames;
        if (frames % 40 == 0) gamecore::NativeEntryHooks::initNative();
        if (frames % 3 == 0) {
            const int id = nextCallback++;
            callbackCalls[id] = 0;
            ads().showAdsScene(frames % 2 ? "video" : "page", "soak", [&callbackCalls, id](AdsUnit*, bool) {
                ++callbackCalls[id];
            });
        }
    }
    for (std::thread& thread : java) thread.join();
    ASSERT_EQ(threadsDone, kThreads) << "the Java threads did not finish in time";
    for (int i = 0; i < 3; ++i) frame();  // what they queued last

    EXPECT_EQ(player().fb_log_daily_video - rewardsBefore, rewardClosesSent.load())
        << "every rewarded close of a video unit is counted once";
    for (const auto& calls : callbackCalls) EXPECT_LE(calls.second, 1) << "callback " << calls.first;

    // Quiet now: a show's callback runs exactly once at its close.
    ads().reloadStaticInfos();
    ads()._onPlacementReady("page", false);
    int quietCalls = 0;
    ASSERT_NE(ads().showAdsScene("page", "", [&](AdsUnit*, bool) { ++quietCalls; }), nullptr);
    std::thread([] { PlatformBridge::callNativeVoid("onAdsClosed", 300, "0"); }).join();
    frame();
    frame();
    EXPECT_EQ(quietCalls, 1);
}

}  // namespace
