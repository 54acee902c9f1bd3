// The simulated ad controller: it starts the library's ads through initNative on the GL thread and reports
// back through the library's entries.
#include "HostTestSupport.h"

#include "engine/base/FrameQueue.h"
#include "engine/host/JavaMethod.h"
#include "engine/host/JavaString.h"
#include "platform/NativeEntryHooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace brisk {
namespace {

using gamecore::NativeEntryHooks;

constexpr const char* kController = "com/nimbelutils/lib/ads/AdsGroupController";
constexpr const char* kUnitSignature = "(IILjava/lang/String;)V";

// One call of the library's callNativeVoid entry, kept with its arguments as they arrived.
struct Report {
    std::string callback;
    int value;
    std::string detail;
};

// Collects what the controller reports, so that a test can start an action and then wait for its
// outcome. The simulated networks answer after short delays, and therefore no test looks for a
// report right after its call.
class AdsGroupControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        hosttest::startTestHost();
        NativeEntryHooks::clear();
        // The hook captures this fixture, so it must not outlive the test; TearDown clears it. The
        // lock is needed because reports may arrive on the controller's threads while the test
        // thread searches the list.
        NativeEntryHooks::setCallNativeVoid([this](const std::string& name, int value, const std::string& detail) {
            std::lock_guard<std::mutex> lock(mutex_);
            reports_.push_back({name, value, detail});
        });
    }
    void TearDown() override {
        // Work still queued for the frame thread runs while this test's hooks are in place, so it
        // cannot reach the hooks of the next test.
        FrameQueue::shared().runPending();
        NativeEntryHooks::clear();
    }

    // A failed ASSERT leaves only this helper, not the calling test, which goes on with the
    // failure recorded.
    void unitCall(const char* method, int platform, int type, const std::string& text) {
        JavaMethod m = JavaMethod::findStatic(kController, method, kUnitSignature);
        ASSERT_TRUE(m) << method;
        m.callVoid(platform, type, JavaString(m.env(), text));
    }
    // The fallback is false, so a method that cannot be found also reads as "not ready".
    bool isReady(int platform, int type, const std::string& placement) {
        JavaMethod m = JavaMethod::findStatic(kController, "isAdsReady", "(IILjava/lang/String;)Z");
        return m.callBool(false, platform, type, JavaString(m.env(), placement));
    }
    // Waits (the controller reports on its own threads) for a report of that callback and detail.
    bool waitFor(const std::string& callback, const std::string& detail, Report* found = nullptr) {
        // The lock is held for one search at a time and not while frames run, so new reports can
        // be added between searches. Reports are never removed: a match from earlier in the test
        // ends the wait at once, and the first match is the one copied out.
        return hosttest::runFramesUntil([&] {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const Report& r : reports_) {
                if (r.callback == callback && r.detail == detail) {
                    if (found != nullptr) *found = r;
                    return true;
                }
            }
            return false;
        });
    }

    std::mutex mutex_;
    std::vector<Report> reports_;
};

TEST_F(AdsGroupControllerTest, StartingAdsCallsInitNativeOnTheGlThread) {
    std::atomic<int> inits{0};
    // This needs no lock of its own: it is written before the atomic counter goes up and read only
    // after the counter was seen at 1.
    std::thread::id ranOn;
    NativeEntryHooks::setInitNative([&] {
        ranOn = std::this_thread::get_id();
        ++inits;
    });
    JavaMethod start = JavaMethod::findStatic(kController, "startAds", "()V");
    ASSERT_TRUE(start);
    start.callVoid();
    ASSERT_TRUE(hosttest::runFramesUntil([&] { return inits.load() == 1; }));
    // The test thread made itself the frame thread when it started the host, and the hook runs
    // while this thread runs frames.
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(AdsGroupControllerTest, LoadOfAnInitialisedNetworkFillsAndAShowClosesWithTheReward) {
    unitCall("doAdsInit", 1, 1, "app-1");
    unitCall("loadAds", 1, 1, "video_main");
    ASSERT_TRUE(waitFor("onAdsReady", "video_main"));
    EXPECT_TRUE(isReady(1, 1, "video_main"));
    EXPECT_FALSE(isReady(1, 2, "video_main")) << "readiness belongs to one platform, type and placement";

    JavaMethod show = JavaMethod::findStatic(kController, "showAds", "(IIILjava/lang/String;)V");
    ASSERT_TRUE(show);
    // The 42 is the caller's own number. It comes back as the value of the closing report, while
    // the detail "1" tells that the reward was earned.
    show.callVoid(1, 1, 42, JavaString(show.env(), "video_main"));
    Report closed;
    ASSERT_TRUE(waitFor("onAdsClosed", "1", &closed));
    EXPECT_EQ(closed.value, 42);
    EXPECT_FALSE(isReady(1, 1, "video_main")) << "a shown ad is used up";
}

TEST_F(AdsGroupControllerTest, LoadsOfUnknownOrUninitialisedNetworksFail) {
    unitCall("doAdsInit", 7, 0, "app-7");  // not among ads.networks
    unitCall("loadAds", 7, 0, "banner_unknown");
    // Network 0 is listed in the host's settings, but this test does not initialise it. The two
    // loads thus fail for different reasons and must report the same kind of error.
    unitCall("loadAds", 0, 0, "banner_not_initialised");
    Report unknown;
    Report uninitialised;
    ASSERT_TRUE(waitFor("onAdsLoadError", "banner_unknown", &unknown));
    ASSERT_TRUE(waitFor("onAdsLoadError", "banner_not_initialised", &uninitialised));
    EXPECT_EQ(unknown.value, 0) << "an error, not a no-fill";
    EXPECT_EQ(uninitialised.value, 0);
    // The log covers the whole process, so earlier tests may have added calls too. The last
    // doAdsInit is the one made above.
    const auto inits = hosttest::callsOf("AdsGroupController", "doAdsInit");
    ASSERT_FALSE(inits.empty());
    EXPECT_EQ(inits.back().args, "[7,0,\"app-7\",false]");
}

// Even a show that cannot happen must end in onAdsClosed, with the caller's number 9 intact, so
// that code waiting for the close is not left hanging.
TEST_F(AdsGroupControllerTest, ShowingAnAdThatIsNotReadyClosesWithoutReward) {
    JavaMethod show = JavaMethod::findStatic(kController, "showAds", "(IIILjava/lang/String;)V");
    show.callVoid(1, 1, 9, JavaString(show.env(), "never_loaded"));
    Report closed;
    ASSERT_TRUE(waitFor("onAdsClosed", "0", &closed));
    EXPECT_EQ(closed.value, 9);
}

TEST_F(AdsGroupControllerTest, HostSideRequestsReachTheLibrary) {
    NativeEntryHooks::setGetNativeString([](const std::string& name, int, const std::string& key) {
        return name == "getAdsSettingExtraArgs" && key == "level" ? std::string("extra-for-level") : std::string();
    });
    JavaMethod extra = JavaMethod::findStatic(kController, "extraArgs", "(Ljava/lang/String;)Ljava/lang/String;");
    EXPECT_EQ(extra.callString("", JavaString(extra.env(), "level")), "extra-for-level");
    // The fallback "x" would come back if the call itself failed, so this also shows that the
    // handler was asked about the unknown key.
    EXPECT_EQ(extra.callString("x", JavaString(extra.env(), "absent")), "");

    JavaMethod scene = JavaMethod::findStatic(kController, "requestAdsScene", "(Ljava/lang/String;)V");
    scene.callVoid(JavaString(scene.env(), "Level Finish"));
    EXPECT_TRUE(waitFor("showAdsScene", "Level Finish"));
}

}  // namespace
}  // namespace brisk
