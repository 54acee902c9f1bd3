#include "core/DataCoder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CoderTestFolder.h"
#include "engine/host/JavaLocalRef.h"
#include "engine/host/JavaString.h"
#include "engine/host/JavaVm.h"
#include "tests/host/HostTestSupport.h"

namespace {

// Java strings through the real JVM of the stand-in host.
class DataCoderJava : public coretest::CoderTest {
protected:
    void SetUp() override {
        brisk::hosttest::startTestHost();
        CoderTest::SetUp();
        ASSERT_TRUE(brisk::JavaVm::isRunning());
    }

    std::string roundTrip(const std::string& text) {
        JNIEnv* env = brisk::JavaVm::env();
        brisk::JavaLocalRef<jstring> java(env, brisk::JavaString::make(env, text));
        return coder->convertJavaStrToCStr(java.get());
    }
};

TEST_F(DataCoderJava, JavaStringsBecomeTheirUtf8Bytes) {
    for (const std::string& text : {std::string("getAdsSettingExtraArgs"), std::string(""),
                                    std::string("gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x98\x80")}) {
        EXPECT_EQ(roundTrip(text), text);
    }
    // The text ends at the first zero character, as a C string of it does.
    EXPECT_EQ(roundTrip(std::string("ab\0cd", 5)), "ab");
}

TEST_F(DataCoderJava, NullJavaStringGivesEmptyText) { EXPECT_EQ(coder->convertJavaStrToCStr(nullptr), ""); }

TEST_F(DataCoderJava, ThreadsOfTheirOwnConvertAtTheSameTime) {
    constexpr int kThreads = 6;
    std::vector<std::string> results(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&results, i] {
            // Each native thread is attached on its first use of Java, as a Java query thread would be.
            JNIEnv* env = brisk::JavaVm::env();
            const std::string text = "query-" + std::to_string(i);
            brisk::JavaLocalRef<jstring> java(env, brisk::JavaString::make(env, text));
            results[static_cast<std::size_t>(i)] = DataCoder::getInstance()->convertJavaStrToCStr(java.get());
        });
    }
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) EXPECT_EQ(results[static_cast<std::size_t>(i)], "query-" + std::to_string(i));
}

// Run as the first use of the service (each test runs in a process of its own under ctest), many threads
// race to create it: one service comes out and its folder is made once.
TEST(DataCoderCreation, ConcurrentFirstUseMakesOneService) {
    coretest::processWritableFolder();
    constexpr int kThreads = 8;
    std::vector<DataCoder*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&seen, i] { seen[static_cast<std::size_t>(i)] = DataCoder::getInstance(); });
    }
    for (std::thread& t : threads) t.join();
    const std::set<DataCoder*> distinct(seen.begin(), seen.end());
    ASSERT_EQ(distinct.size(), 1u);
    ASSERT_NE(*distinct.begin(), nullptr);
    EXPECT_TRUE(brisk::Files::shared().directoryExists((*distinct.begin())->getUserDataPath()));
}

}  // namespace
