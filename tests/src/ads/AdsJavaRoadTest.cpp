// The whole road through the real JVM and the host's simulated ad controller: the host starts the
// mediation with initNative, units load and become ready through Java's reports, scenes are shown and
// closed from the host's own threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>

#include "engine/host/JavaMethod.h"
#include "engine/host/JavaVm.h"
#include "engine/host/JavaString.h"
#include "engine/scene/Scene.h"
#include "platform/NativeEntryHooks.h"
#include "tests/host/HostTestSupport.h"
#include "tests/src/support/AdsRoot.h"

namespace {

using brisk::JavaMethod;
using brisk::JavaString;

// Here nothing fakes Java: ready and close reports come from the simulated controller on its own
// threads and are applied when the test runs frames. Host settings give each placement its delays
// and its reward, and must be set before startFromJava. After a start the tests wait with
// framesUntil for a condition, since the moment of a report is not fixed. The last test puts
// reports, reloads and shows against each other at the same time.
class AdsJavaRoad : public testsupport::AdsRoot {
protected:
    void SetUp() override {
        // The virtual machine must be up before any JavaMethod lookup, and setHost below already
        // needs one.
        brisk::hosttest::startTestHost();
        AdsRoot::SetUp();
        AdsGroupPlatformTool::setJavaCallsForTesting(nullptr);  // the real Java class from here on
        AdsGroupPlatformTool::installNativeEntry();
        // Rewarded video queue 1 (loads at start, twice the same placement), page queue 2.
        writeConfig("{}", object({scene("video_main", 1), scene("level_finish", 2)}),
                    object({group(1, 1, "11", "\"initLoad\":1,\"subTimeout\":2"), group(2, 1, "12", "\"initLoad\":1")}),
                    object({unit(11, 1, "road_video"), unit(12, 2, "road_page")}));
        setHost("ads.unit.road_video.readyMs", "5");
        setHost("ads.unit.road_video.closeFrames", "2");
        setHost("ads.unit.road_video.reward", "true");
        setHost("ads.unit.road_page.readyMs", "5");
        setHost("ads.unit.road_page.closeFrames", "1");
    }
    void TearDown() override {
        // Let the host's last reports arrive and run while the mediation still exists.
        framesFor(std::chrono::milliseconds(50));
        AdsRoot::TearDown();
    }
    // The descriptor means two strings in and nothing back. It has to match the Java method
    // exactly, or the lookup fails and the assertion reports it.
    static void setHost(const std::string& key, const std::string& value) {
        const JavaMethod set = JavaMethod::findStatic("brisk/host/HostSettings", "set", "(Ljava/lang/String;Ljava/lang/String;)V");
        ASSERT_TRUE(set);
        set.callVoid(JavaString(set.env(), key), JavaString(set.env(), value));
    }
    // Checks the condition before the first frame, so one that already holds costs no frame. After
    // ten seconds it gives up and returns false, so a report that never comes fails the test
    // instead of hanging it.
    bool framesUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            frame();
            // The short sleep leaves the host's threads time to send reports between frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Runs for the full span whatever happens, which suits checks that nothing more arrives.
    void framesFor(std::chrono::milliseconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void startFromJava() {
        const JavaMethod start = JavaMethod::findStatic(AdsGroupPlatformTool::kJavaClass, "startAds", "()V");
        ASSERT_TRUE(start);
        start.callVoid();
        ASSERT_TRUE(framesUntil([] {
            // Looks at the instance without creating one, so the wait cannot bring about the
            // controller that the start is meant to create. Both scenes must be ready, as the
            // tests show either.
            AdsGroupController* c = AdsGroupController::peekInstance();
            return c != nullptr && c->isAdsSceneReady("video_main", 0) && c->isAdsSceneReady("level_finish", 0);
        })) << "the units never became ready";
    }
    int notices() {
        int count = 0;
        for (brisk::Node* child : stage().scene()->children()) count += child->localZOrder() == 999 ? 1 : 0;
        return count;
    }
};

TEST_F(AdsJavaRoad, ARewardedCloseFromTheHostReachesThePlayersDailyVideos) {
    startFromJava();
    EXPECT_FALSE(brisk::hosttest::callsOf("AdsGroupController", "doAdsInit").empty());
    const int before = player().fb_log_daily_video;
    int calls = 0;
    bool rewarded = false;
    ASSERT_NE(ads().showAdsScene("video_main", "", [&](AdsUnit* unit, bool earned) {
        ++calls;
        rewarded = earned;
        // Unit 11 is listed by one queue, so its instance is 11 x 100 + 0 = 1100.
        EXPECT_EQ(unit->instanceID, 1100);
    }), nullptr);
    ASSERT_TRUE(framesUntil([&] { return calls > 0; }));
    EXPECT_TRUE(rewarded);
    EXPECT_EQ(player().fb_log_daily_video, before + 1);
    // Keeps running frames after the callback, so that a second close would have time to arrive
    // and be counted.
    framesFor(std::chrono::milliseconds(100));
    EXPECT_EQ(calls, 1) << "one close, one callback";
    EXPECT_EQ(notices(), 0);
}

TEST_F(AdsJavaRoad, ACloseWithoutRewardShowsTheVideoCancelNotice) {
    // Replaces the value from SetUp, and does so before the start so that it applies from the
    // first show.
    setHost("ads.unit.road_video.reward", "false");
    startFromJava();
    const int before = player().fb_log_daily_video;
    // Asked by the host, as its own scene request.
    const JavaMethod request =
        JavaMethod::findStatic(AdsGroupPlatformTool::kJavaClass, "requestAdsScene", "(Ljava/lang/String;)V");
    request.callVoid(JavaString(request.env(), "video_main"));
    // A request made through Java carries no callback, so the notice is the sign that the video
    // was shown and closed.
    ASSERT_TRUE(framesUntil([&] { return notices() == 1; }));
    EXPECT_EQ(player().fb_log_daily_video, before);
    EXPECT_FALSE(unitOf(1100).shown);
}

// Four of the host's own Java threads against the GL thread's reloads and shows.
TEST_F(AdsJavaRoad, JavaThreadsReportingAgainstGlReloadsAndShows) {
    setHost("ads.unit.road_video.reward", "false");  // only the soak's own closes earn rewards
    startFromJava();
    const int rewardsBefore = player().fb_log_daily_video;
    std::atomic<bool> done{false};
    std::vector<int> rewarded;
    // The Java soak blocks its caller until it has finished, so it gets its own thread and leaves
    // this one free to run frames.
    std::thread asking([&] {
        // A JNIEnv belongs to one thread, so this thread needs its own and cannot use the test's.
        JNIEnv* env = brisk::JavaVm::env();
        const JavaMethod soak = JavaMethod::findStatic(AdsGroupPlatformTool::kJavaClass, "soakReports",
                                                       "(II[Ljava/lang/String;[I[Ljava/lang/String;J)[I");
        if (env != nullptr && soak) {
            jclass stringClass = env->FindClass("java/lang/String");
            auto strings = [&](std::initializer_list<const char*> texts) {
                jobjectArray array = env->NewObjectArray(static_cast<jsize>(texts.size()), stringClass, nullptr);
                jsize i = 0;
                for (const char* text : texts) {
                    jstring s = JavaString::make(env, text);
                    env->SetObjectArrayElement(array, i++, s);
                    // Local references of a native thread are not released when a block ends, so
                    // each one is deleted by hand here and below.
                    env->DeleteLocalRef(s);
                }
                return array;
            };
            // 1100 and 1200 are the real instances. 999, like the placement "nobody", belongs to
            // no unit, so reports for unknown targets are mixed in.
            const jint ids[] = {1100, 1200, 999};
            jintArray instances = env->NewIntArray(3);
            env->SetIntArrayRegion(instances, 0, 3, ids);
            jobjectArray placements = strings({"road_video", "road_page", "nobody"});
            jobjectArray scenes = strings({"video_main", "level_finish"});
            auto counts = static_cast<jintArray>(soak.callObject(jint(4), jint(1500), placements, instances, scenes, jlong(7)));
            // Without a result the vector stays empty, and the size check after the join reports
            // it.
            if (counts != nullptr) {
                jint got[3] = {0, 0, 0};
                env->GetIntArrayRegion(counts, 0, 3, got);
                rewarded.assign(got, got + 3);
                env->DeleteLocalRef(counts);
            }
            env->DeleteLocalRef(scenes);
            env->DeleteLocalRef(placements);
            env->DeleteLocalRef(instances);
            env->DeleteLocalRef(stringClass);
        }
        // Set outside the condition, so a failed lookup also ends the frame loop at once instead
        // of using up the deadline.
        done = true;
    });
    std::map<int, int> callbackCalls;
    int frames = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        frame();
        ++frames;
        // Every 50th frame starts the mediation again, which replaces the units while Java threads
        // are still reporting on them.
        if (frames % 50 == 0) gamecore::NativeEntryHooks::initNative();
        // Frames 4, 12 and 20 show the video and frames 8, 16 and 24 the page, so the two scenes
        // take turns.
        if (frames % 4 == 0) {
            // A copy for the callback to keep, because frames has moved on by the time a close
            // arrives.
            const int id = frames;
            // The entry must exist before the show, since a refused show can run its callback
            // inside the call.
            callbackCalls[id] = 0;
            ads().showAdsScene(frames % 8 ? "video_main" : "level_finish", "soak",
                               [&callbackCalls, id](AdsUnit*, bool) { ++callbackCalls[id]; });
        }
    }
    // After the join the rewarded vector can be read here without a lock.
    asking.join();
    ASSERT_TRUE(done);
    ASSERT_EQ(rewarded.size(), 3u) << "the host's soak did not run";
    for (int i = 0; i < 5; ++i) frame();  // the reports queued last
    // Makes sure the soak earned a real number of rewards. With none, the comparison below would
    // hold without proving anything.
    EXPECT_GT(rewarded[0], 100);
    // Exact equality means that no rewarded close was lost or counted twice, even when a reload
    // came between the report and the frame that handled it.
    EXPECT_EQ(player().fb_log_daily_video - rewardsBefore, rewarded[0]) << "rewarded closes of the video unit";
    // Zero calls are allowed, as a show may have had no close yet when the loop ended, but a
    // second call for one show is not.
    for (const auto& calls : callbackCalls) EXPECT_LE(calls.second, 1) << "callback " << calls.first;
}

}  // namespace
