// Analytics through the host's StatisticsManager on the real JVM, read back from the host's call log.
#include "platform/SdkStatisticsAndroid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/host/JavaMethod.h"
#include "engine/host/JavaString.h"
#include "engine/host/JavaVm.h"
#include "tests/host/HostTestSupport.h"

namespace {

using brisk::JavaMethod;
using brisk::JavaString;
using brisk::hosttest::callsOf;
using brisk::hosttest::LoggedCall;

constexpr const char* kStatistics = "sdk/group/statistics/StatisticsManager";

class SdkStatisticsAndroidTest : public ::testing::Test {
protected:
    void SetUp() override { brisk::hosttest::startTestHost(); }
    void TearDown() override {
        waitForReports();
        brisk::JavaVm::setHiddenForTesting({});
        hostSet("analytics.callMs", "0");
    }
    static void hostSet(const std::string& key, const std::string& value) {
        const JavaMethod set =
            JavaMethod::findStatic("brisk/host/HostSettings", "set", "(Ljava/lang/String;Ljava/lang/String;)V");
        set.callVoid(JavaString(set.env(), key), JavaString(set.env(), value));
    }
    static void waitForReports() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (SdkStatisticsAndroid::reportsInFlight() > 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(SdkStatisticsAndroid::reportsInFlight(), 0);
    }
    // The JVM's live threads; an attached native thread counts while it stays attached.
    static int jvmThreadCount() {
        const JavaMethod bean = JavaMethod::findStatic("java/lang/management/ManagementFactory", "getThreadMXBean",
                                                       "()Ljava/lang/management/ThreadMXBean;");
        jobject object = bean.callObject();
        const JavaMethod count = JavaMethod::findInstance("java/lang/management/ThreadMXBean", "getThreadCount", "()I");
        const int threads = count.callIntOn(object, -1);
        bean.env()->DeleteLocalRef(object);
        return threads;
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
    statistics().logEvent("ads_interstitial_ask", {{"Page", "ask"}}, 0);
    waitForReports();
    statistics().logEvent("ev_empty", SdkStatistics::emptyMap, 4294967297LL);
    waitForReports();
    statistics().logEvent("ev_text \xF0\x9F\x8E\xB1", {{"b", "2"}, {"a", "\xC3\xA9"}}, -1);
    waitForReports();

    auto asked = eventsNamed("ads_interstitial_ask");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].args, R"(["ads_interstitial_ask",{"Page":"ask"},0])");
    auto empty = eventsNamed("ev_empty");
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].args, R"(["ev_empty",{},1])");
    auto text = eventsNamed("ev_text");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].args, "[\"ev_text \xF0\x9F\x8E\xB1\",{\"a\":\"\xC3\xA9\",\"b\":\"2\"},-1]");
    EXPECT_NE(text[0].thread, "main") << "reports run on threads of their own";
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
    ASSERT_EQ(callsOf("StatisticsManager", "jumpToPrivacy").size(), privacy + 1);
    EXPECT_EQ(callsOf("StatisticsManager", "jumpToPrivacy").back().thread, "main") << "privacy runs on the caller";
    statistics().logEventFB("Daily_Video", 3);  // goes nowhere
    EXPECT_EQ(statistics().getProjectType(), 0);
}

TEST_F(SdkStatisticsAndroidTest, MissingJavaMethodDropsTheReportSilently) {
    brisk::JavaVm::setHiddenForTesting({"sdk/group/statistics/StatisticsManager.logEvent",
                                        "sdk/group/statistics/StatisticsManager.levelFail"});
    statistics().logEvent("ev_hidden", SdkStatistics::emptyMap, 0);
    statistics().levelFail("hidden-level");
    waitForReports();
    EXPECT_TRUE(eventsNamed("ev_hidden").empty());
    for (const auto& call : callsOf("StatisticsManager", "levelFail")) EXPECT_NE(call.args, R"(["hidden-level"])");
}

// Reports made from several threads at once each arrive once, one at a time, and every report thread
// leaves the JVM when it ends.
TEST_F(SdkStatisticsAndroidTest, ConcurrentReportsArriveOnceEachOneAtATimeAndDetach) {
    waitForReports();
    const int threadsBefore = jvmThreadCount();
    hostSet("analytics.callMs", "3");
    JavaMethod::findStatic(kStatistics, "resetConcurrentReports", "()V").callVoid();

    constexpr int kCallers = 4;
    constexpr int kReportsEach = 6;
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c) {
        callers.emplace_back([c] {
            for (int r = 0; r < kReportsEach; ++r) {
                const std::string id = std::to_string(c) + "_" + std::to_string(r);
                if (r % 2 == 0)
                    SdkStatistics::getInstance()->logEvent("ev_many_" + id, {{"caller", std::to_string(c)}}, r);
                else
                    SdkStatistics::getInstance()->levelStart("many_" + id);
            }
        });
    }
    for (auto& caller : callers) caller.join();
    waitForReports();

    std::multiset<std::string> arrived;
    for (const auto& call : eventsNamed("ev_many_")) arrived.insert(call.args.substr(2, call.args.find('"', 2) - 2));
    for (const auto& call : callsOf("StatisticsManager", "levelStart"))
        if (call.args.rfind("[\"many_", 0) == 0) arrived.insert(call.args.substr(2, call.args.size() - 4));
    ASSERT_EQ(arrived.size(), static_cast<std::size_t>(kCallers * kReportsEach));
    for (int c = 0; c < kCallers; ++c) {
        for (int r = 0; r < kReportsEach; ++r) {
            const std::string id = std::to_string(c) + "_" + std::to_string(r);
            EXPECT_EQ(arrived.count((r % 2 == 0 ? "ev_many_" : "many_") + id), 1u) << id;
        }
    }
    EXPECT_EQ(JavaMethod::findStatic(kStatistics, "mostConcurrentReports", "()I").callInt(-1), 1);

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (jvmThreadCount() > threadsBefore && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_LE(jvmThreadCount(), threadsBefore) << "report threads stay attached to the JVM";
}

}  // namespace
