// Analytics through the host's StatisticsManager on the real JVM, read back from the host's call log.
#include "platform/SdkStatisticsAndroid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/host/JavaLocalRef.h"
#include "engine/host/JavaMethod.h"
#include "engine/host/JavaVm.h"
#include "tests/host/HostTestSupport.h"

namespace {

using brisk::JavaMethod;
using brisk::hosttest::callsOf;
using brisk::hosttest::LoggedCall;

constexpr const char* kStatistics = "sdk/group/statistics/StatisticsManager";

class SdkStatisticsAndroidTest : public ::testing::Test {
protected:
    void SetUp() override { brisk::hosttest::startTestHost(); }
    void TearDown() override {
        // Reports still running must finish before the hidden names are cleared. Otherwise one
        // meant to find its method missing could find it and reach Java after all.
        waitForReports();
        brisk::JavaVm::setHiddenForTesting({});
        hostSet("analytics.callMs", "0");
    }
    static void hostSet(const std::string& key, const std::string& value) { brisk::hosttest::hostSet(key, value); }
    static void waitForReports() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (SdkStatisticsAndroid::reportsInFlight() > 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // A fatal assertion here leaves only this helper; the calling test goes on after the
        // failure is recorded.
        ASSERT_EQ(SdkStatisticsAndroid::reportsInFlight(), 0);
    }
    // Names of the JVM's live threads; an attached native thread is listed while it stays attached.
    static std::set<std::string> liveJavaThreads() {
        JNIEnv* env = brisk::JavaVm::env();
        // getAllStackTraces returns a map keyed by the live threads. Its key set is turned into an
        // array, which JNI can walk by index.
        const JavaMethod all = JavaMethod::findStatic("java/lang/Thread", "getAllStackTraces", "()Ljava/util/Map;");
        const JavaMethod keys = JavaMethod::findInstance("java/util/Map", "keySet", "()Ljava/util/Set;");
        const JavaMethod toArray = JavaMethod::findInstance("java/util/Set", "toArray", "()[Ljava/lang/Object;");
        const JavaMethod name = JavaMethod::findInstance("java/lang/Thread", "getName", "()Ljava/lang/String;");
        brisk::JavaLocalRef<jobject> map(env, all.callObject());
        brisk::JavaLocalRef<jobject> set(env, keys.callObjectOn(map.get()));
        brisk::JavaLocalRef<jobject> array(env, toArray.callObjectOn(set.get()));
        std::set<std::string> names;
        // If a step of the lookup gave null, the result is an empty set rather than a JNI call on
        // a null array.
        if (!array) return names;
        const jsize count = env->GetArrayLength(static_cast<jobjectArray>(array.get()));
        for (jsize i = 0; i < count; ++i) {
            // Each element is a new local reference; the wrapper is scoped to one turn of the
            // loop, so they do not pile up.
            brisk::JavaLocalRef<jobject> thread(env, env->GetObjectArrayElement(static_cast<jobjectArray>(array.get()), i));
            names.insert(name.callStringOn(thread.get(), ""));
        }
        return names;
    }
    static std::vector<LoggedCall> eventsNamed(const std::string& prefix) {
        std::vector<LoggedCall> found;
        for (const LoggedCall& call : callsOf("StatisticsManager", "logEvent"))
            if (call.args.rfind("[\"" + prefix, 0) == 0) found.push_back(call);
        return found;
    }
    static SdkStatistics& statistics() { return *SdkStatistics::getInstance(); }
};

TEST_F(SdkStatisticsAndroidTest, EventsReachJavaWithTheirParametersAndTheLow32BitsOfTheValue) {
    const std::size_t asks = eventsNamed("ads_interstitial_ask").size();
    const std::size_t empties = eventsNamed("ev_empty").size();
    const std::size_t texts = eventsNamed("ev_text").size();
    statistics().logEvent("ads_interstitial_ask", {{"Page", "ask"}}, 0);
    // logEvent returns before its report is done, so the log is complete only after this wait.
    waitForReports();
    // 4294967297 is 2^32 + 1, so its low 32 bits are 1, the value expected from Java below.
    statistics().logEvent("ev_empty", SdkStatistics::emptyMap, 4294967297LL);
    waitForReports();
    // The keys are given as b, a but are expected in the order a, b. The value -1 has all low 32
    // bits set and so stays -1 as a Java int.
    statistics().logEvent("ev_text \xF0\x9F\x8E\xB1", {{"b", "2"}, {"a", "\xC3\xA9"}}, -1);
    waitForReports();

    auto asked = eventsNamed("ads_interstitial_ask");
    ASSERT_EQ(asked.size(), asks + 1);
    EXPECT_EQ(asked.back().args, R"(["ads_interstitial_ask",{"Page":"ask"},0])");
    auto empty = eventsNamed("ev_empty");
    ASSERT_EQ(empty.size(), empties + 1);
    EXPECT_EQ(empty.back().args, R"(["ev_empty",{},1])");
    auto text = eventsNamed("ev_text");
    ASSERT_EQ(text.size(), texts + 1);
    EXPECT_EQ(text.back().args, "[\"ev_text \xF0\x9F\x8E\xB1\",{\"a\":\"\xC3\xA9\",\"b\":\"2\"},-1]");
    EXPECT_NE(text.back().thread, "main") << "reports run on threads of their own";
}

TEST_F(SdkStatisticsAndroidTest, LevelReportsAndPrivacyReachJava) {
    const std::size_t privacy = callsOf("StatisticsManager", "jumpToPrivacy").size();
    statistics().levelStart("1003");
    waitForReports();
    statistics().levelFinish("1003");
    waitForReports();
    statistics().levelFail("1004");
    waitForReports();
    statistics().jumpToPrivacy();
    EXPECT_EQ(callsOf("StatisticsManager", "levelStart").back().args, R"(["1003"])");
    EXPECT_EQ(callsOf("StatisticsManager", "levelFinish").back().args, R"(["1003"])");
    EXPECT_EQ(callsOf("StatisticsManager", "levelFail").back().args, R"(["1004"])");
    // No wait is needed here: jumpToPrivacy makes its Java call before it returns.
    ASSERT_EQ(callsOf("StatisticsManager", "jumpToPrivacy").size(), privacy + 1);
    EXPECT_EQ(callsOf("StatisticsManager", "jumpToPrivacy").back().thread, "main") << "privacy runs on the caller";
    statistics().logEventFB("Daily_Video", 3);  // goes nowhere
    EXPECT_EQ(statistics().getProjectType(), 0);
}

TEST_F(SdkStatisticsAndroidTest, MissingJavaMethodDropsTheReportSilently) {
    // Only these two methods are hidden; the class and its other methods stay available.
    brisk::JavaVm::setHiddenForTesting({"sdk/group/statistics/StatisticsManager.logEvent",
                                        "sdk/group/statistics/StatisticsManager.levelFail"});
    statistics().logEvent("ev_hidden", SdkStatistics::emptyMap, 0);
    statistics().levelFail("hidden-level");
    // A dropped report must still leave the in-flight count, or this wait would fail.
    waitForReports();
    EXPECT_TRUE(eventsNamed("ev_hidden").empty());
    // Earlier tests may have logged levelFail calls of their own, so each entry is compared
    // instead of expecting none.
    for (const auto& call : callsOf("StatisticsManager", "levelFail")) EXPECT_NE(call.args, R"(["hidden-level"])");
}

// Reports made from several threads at once each arrive once, one at a time, and every report thread
// leaves the JVM when it ends.
TEST_F(SdkStatisticsAndroidTest, ConcurrentReportsArriveOnceEachOneAtATimeAndDetach) {
    // Earlier reports must be done before the concurrency counter is reset, or they could be
    // counted in this test.
    waitForReports();
    // Making each call take some time gives overlapping reports a chance to be noticed; instant
    // calls might never meet.
    hostSet("analytics.callMs", "3");
    JavaMethod::findStatic(kStatistics, "resetConcurrentReports", "()V").callVoid();

    // The log keeps entries from earlier runs in the same process, so a repeated test needs new
    // names: "r1_" first, then "r2_".
    static int runs = 0;  // names of their own in each run of the test
    const std::string tag = "r" + std::to_string(++runs) + "_";
    constexpr int kCallers = 4;
    constexpr int kReportsEach = 6;
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c) {
        // The caller number and the tag are copied because the thread may still be running when
        // the loop has moved on.
        callers.emplace_back([c, tag] {
            for (int r = 0; r < kReportsEach; ++r) {
                const std::string id = tag + std::to_string(c) + "_" + std::to_string(r);
                // Even numbers send events and odd ones level starts, so both kinds compete. Each
                // caller makes three of each, 24 reports in all.
                if (r % 2 == 0)
                    SdkStatistics::getInstance()->logEvent("ev_many_" + id, {{"caller", std::to_string(c)}}, r);
                else
                    SdkStatistics::getInstance()->levelStart("many_" + id);
            }
        });
    }
    // The callers are joined before the wait; otherwise the in-flight count could read zero while
    // some reports had yet to be made.
    for (auto& caller : callers) caller.join();
    waitForReports();

    // A multiset keeps duplicates, so a report that arrived twice is not hidden.
    std::multiset<std::string> arrived;
    std::set<std::string> reportThreads;
    for (const auto& call : eventsNamed("ev_many_" + tag)) {
        // Skips the opening bracket and quote, then takes everything up to the next quote:
        // ["ev_many_r1_0_0",{...}] gives ev_many_r1_0_0.
        arrived.insert(call.args.substr(2, call.args.find('"', 2) - 2));
        reportThreads.insert(call.thread);
    }
    for (const auto& call : callsOf("StatisticsManager", "levelStart")) {
        if (call.args.rfind("[\"many_" + tag, 0) != 0) continue;
        // A level start has the name as its only argument, so four characters frame it, two at
        // each end: ["many_r1_0_1"] gives many_r1_0_1.
        arrived.insert(call.args.substr(2, call.args.size() - 4));
        reportThreads.insert(call.thread);
    }
    // Together with the check of each name below, the exact total rules out lost, doubled and
    // unexpected reports.
    ASSERT_EQ(arrived.size(), static_cast<std::size_t>(kCallers * kReportsEach));
    for (int c = 0; c < kCallers; ++c) {
        for (int r = 0; r < kReportsEach; ++r) {
            const std::string id = tag + std::to_string(c) + "_" + std::to_string(r);
            EXPECT_EQ(arrived.count((r % 2 == 0 ? "ev_many_" : "many_") + id), 1u) << id;
        }
    }
    // The expected 1 means that calls were made but no two overlapped; -1 would mean that the
    // question itself failed.
    EXPECT_EQ(JavaMethod::findStatic(kStatistics, "mostConcurrentReports", "()I").callInt(-1), 1);

    // Every report thread was a Java thread while it reported, and none is one once it has ended.
    EXPECT_FALSE(reportThreads.empty());
    EXPECT_EQ(reportThreads.count("main"), 0u);
    // Threads are matched by name, and each name in the set adds at most one to the count.
    const auto stillAttached = [&] {
        std::size_t attached = 0;
        const std::set<std::string> live = liveJavaThreads();
        for (const std::string& thread : reportThreads) attached += live.count(thread);
        return attached;
    };
    // A finished report does not have to mean that its thread has already left the JVM, so the
    // check is repeated for up to ten seconds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (stillAttached() > 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(stillAttached(), 0u) << "report threads stay attached to the JVM";
}

}  // namespace
