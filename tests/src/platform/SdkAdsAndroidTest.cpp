// Ads through the host's simulated AdsManager on the real JVM (video load 50 ms, play 100 ms).
#include "platform/SdkAdsAndroid.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/host/JavaVm.h"
#include "tests/host/HostTestSupport.h"

namespace {

using brisk::hosttest::callsOf;

class SdkAdsAndroidTest : public ::testing::Test {
protected:
    void SetUp() override {
        brisk::hosttest::startTestHost();
        hostSet("network", "true");
    }
    void TearDown() override {
        // Java has to be visible again before the wait below: with the class hidden,
        // isVideoPlaying answers false at once and a running video would be missed.
        brisk::JavaVm::setHiddenForTesting({});
        while (!ads().screenLocks().empty()) ads().removeScreenLock(ads().screenLocks().front());
        hostSet("video.reward", "true");
        hostSet("network", "false");
        // A video may still be playing when a test ends early; waiting for it keeps it from
        // running into the next test. A timeout is not reported here.
        waitUntil([] { return !SdkAds::getInstance()->isVideoPlaying(); });
    }
    static void hostSet(const std::string& key, const std::string& value) { brisk::hosttest::hostSet(key, value); }
    static bool waitUntil(const std::function<bool()>& done) {
        // The steady clock keeps the ten-second limit independent of changes to the system time.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    static SdkAds& ads() { return *SdkAds::getInstance(); }
};

// Polling a rewarded video: right after displayVideoAds the host already says "playing" and has dropped
// the previous award, so a caller polling from the next frame never reads the old award.
TEST_F(SdkAdsAndroidTest, RewardedVideoPollingNeverSeesThePreviousAward) {
    // The order covers both changes: the second video must not show the award of the first, and
    // the third must earn one again after a video without any.
    for (const bool reward : {true, false, true}) {
        hostSet("video.reward", reward ? "true" : "false");
        // A video has to load before it can be shown, and this wait is repeated in each round.
        ASSERT_TRUE(waitUntil([] { return SdkAds::getInstance()->isVideoReady(); }));
        const std::size_t shown = callsOf("AdsManager", "displayVideoAds").size();
        ads().displayVideoAds("Free heart");
        // There is no wait before these two checks on purpose: the state must already be right
        // when displayVideoAds returns.
        EXPECT_TRUE(ads().isVideoPlaying());
        EXPECT_FALSE(ads().isVideoAward()) << "the award of the video before";
        ASSERT_TRUE(waitUntil([] { return !SdkAds::getInstance()->isVideoPlaying(); }));
        // The award is read only after playing has ended, when it must match this round's setting.
        EXPECT_EQ(ads().isVideoAward(), reward);
        const auto calls = callsOf("AdsManager", "displayVideoAds");
        // This is fatal because the next line reads the last entry, which belongs to this round
        // only if exactly one was added.
        ASSERT_EQ(calls.size(), shown + 1);
        EXPECT_EQ(calls.back().args, "[true]") << "the placement name is not passed to Java";
    }
}

TEST_F(SdkAdsAndroidTest, ScreenLocksHoldInterstitialsBack) {
    // Reads the log anew on each call, so the counts before and after a request can be compared.
    const auto shown = [] { return callsOf("AdsManager", "displayScreenAds").size(); };
    const std::size_t before = shown();
    ads().addScreenLock(2);
    // Adding the same lock again must not count up: the single removal below is enough to let
    // interstitials through.
    ads().addScreenLock(2);
    ads().displayScreenAds("Level Finish", nullptr);
    // With a lock held, the request stops before Java and leaves no log entry.
    EXPECT_EQ(shown(), before);
    ads().removeScreenLock(2);
    EXPECT_TRUE(ads().screenLocks().empty()) << "a lock added twice is held once";
    ads().displayScreenAds("Level Finish", nullptr);
    EXPECT_EQ(shown(), before + 1);

    ads().addScreenLock(2);
    ads().addScreenLock(5);
    // Removing a number that is not held must leave the others alone.
    ads().removeScreenLock(7);
    // The numbers 2 and 5 were added in rising order, so this check does not tell insertion order
    // from sorted order.
    EXPECT_EQ(ads().screenLocks(), (std::vector<unsigned>{2, 5}));
    ads().removeScreenLock(2);
    EXPECT_EQ(ads().screenLocks(), (std::vector<unsigned>{5}));
}

TEST_F(SdkAdsAndroidTest, OtherRequestsReachJava) {
    // Unlike a screen lock, the one-time block leaves an entry in the log, whose argument reads
    // "blocked" instead of the placement name.
    ads().blockScreenAdsOnce();
    ads().displayScreenAds("Video Over", nullptr);
    EXPECT_EQ(callsOf("AdsManager", "displayScreenAds").back().args, R"(["blocked"])");
    ads().setNativeAdsView(true);
    EXPECT_EQ(callsOf("AdsManager", "setNativeAdsView").back().args, "[true]");
    ads().setNativeAdsView(false);
    EXPECT_EQ(callsOf("AdsManager", "setNativeAdsView").back().args, "[false]");
}

TEST_F(SdkAdsAndroidTest, MissingJavaAnswersFalseAndDoesNothing) {
    // A name without a method part hides the whole class, so every request below fails at the
    // class.
    brisk::JavaVm::setHiddenForTesting({"sdk/group/advertisement/AdsManager"});
    // The whole log is counted, not one method's calls, so a call to any other logged Java method
    // would show up too.
    const std::size_t calls = brisk::hosttest::readCallLog().size();
    EXPECT_FALSE(ads().isVideoReady());
    EXPECT_FALSE(ads().isVideoPlaying());
    EXPECT_FALSE(ads().isVideoAward());
    ads().displayVideoAds("Free heart");
    ads().displayScreenAds("Level Finish", nullptr);
    ads().blockScreenAdsOnce();
    ads().setNativeAdsView(true);
    EXPECT_EQ(brisk::hosttest::readCallLog().size(), calls);
}

}  // namespace
