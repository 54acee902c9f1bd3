/*
 * Calls the Java class SystemTool through JNI and checks its answers, the file behind the device
 * code and the records in the call log. Each test looks up a static method with JavaMethod, calls
 * it, then compares the returned value or the newest record. The log can hold calls from earlier
 * tests, so the checks use its last entry or its growth. A test that changes a host setting puts
 * it back, since another test expects the starting value.
 */
#include "HostTestSupport.h"

#include "engine/host/JavaMethod.h"
#include "engine/host/JavaString.h"

#include <gtest/gtest.h>

#include <thread>

namespace brisk {
namespace {

constexpr const char* kSystemTool = "tool/velbrook/system/SystemTool";

class SystemToolTest : public ::testing::Test {
protected:
    void SetUp() override { host_ = &hosttest::startTestHost(); }
    const hosttest::TestHost* host_ = nullptr;
};

TEST_F(SystemToolTest, DeviceCodeIsMadeOnceAndKeptInTheDataFolder) {
    JavaMethod code = JavaMethod::findStatic(kSystemTool, "getDeviceCode", "()Ljava/lang/String;");
    ASSERT_TRUE(code);
    const std::string first = code.callString("");
    EXPECT_EQ(first.size(), 16u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;
    // The second call must return the stored code instead of making a new one.
    EXPECT_EQ(code.callString(""), first);
    // The whole file is compared, so it holds the 16 hex digits and nothing else, not even a line
    // end.
    EXPECT_EQ(hosttest::readFile(host_->dataFolder + "/device-code"), first);
}

TEST_F(SystemToolTest, LanguageComesFromTheSettingsFileAndNetworkFromTheRunnerFlag) {
    // The file says network=true; the runner's flag network=false wins.
    EXPECT_EQ(JavaMethod::findStatic(kSystemTool, "getLanguageTag", "()Ljava/lang/String;").callString("eng"), "deu");
    EXPECT_FALSE(JavaMethod::findStatic(kSystemTool, "getNetType", "()Z").callBool(true));
}

TEST_F(SystemToolTest, LanguageThatIsNotAPlainTagFallsBackToEng) {
    JavaMethod set = JavaMethod::findStatic("brisk/host/HostSettings", "set", "(Ljava/lang/String;Ljava/lang/String;)V");
    JavaMethod language = JavaMethod::findStatic(kSystemTool, "getLanguageTag", "()Ljava/lang/String;");
    ASSERT_TRUE(set && language);
    JNIEnv* env = set.env();
    // Two of these values contain a slash and one is empty. All three must give eng, not the text
    // as it was set.
    for (const char* bad : {"../etc", "", "de/ch"}) {
        set.callVoid(JavaString(env, "language"), JavaString(env, bad));
        EXPECT_EQ(language.callString(""), "eng") << bad;
    }
    // An underscore is still allowed in a tag, so this value must come back unchanged.
    set.callVoid(JavaString(env, "language"), JavaString(env, "pt_BR"));
    EXPECT_EQ(language.callString(""), "pt_BR");
    // Restores the language that LanguageComesFromTheSettingsFileAndNetworkFromTheRunnerFlag
    // expects.
    set.callVoid(JavaString(env, "language"), JavaString(env, "deu"));
}

TEST_F(SystemToolTest, PagesAndToastsAreRecordedWithTheirArguments) {
    struct Case { const char* method; const char* text; };
    const Case cases[] = {
        {"openEmail", "help@example.com"},
        {"openHTTPPage", "https://example.com/privacy"},
        {"toastText", "Saved \xE2\x9C\x93"},
    };
    for (const Case& c : cases) {
        JavaMethod method = JavaMethod::findStatic(kSystemTool, c.method, "(Ljava/lang/String;)V");
        ASSERT_TRUE(method) << c.method;
        // Counting before and after shows that one call adds exactly one record, whatever the log
        // held already.
        const std::size_t before = hosttest::callsOf("SystemTool", c.method).size();
        method.callVoid(JavaString(method.env(), c.text));
        const auto calls = hosttest::callsOf("SystemTool", c.method);
        ASSERT_EQ(calls.size(), before + 1) << c.method;
        // The text must come back byte for byte, so the toast's check mark has to survive the way
        // to Java and back as the same three UTF-8 bytes.
        EXPECT_EQ(calls.back().args, std::string("[\"") + c.text + "\"]");
    }
    JavaMethod rate = JavaMethod::findStatic(kSystemTool, "viewRatePage", "()V");
    ASSERT_TRUE(rate);
    const std::size_t before = hosttest::callsOf("SystemTool", "viewRatePage").size();
    rate.callVoid();
    EXPECT_EQ(hosttest::callsOf("SystemTool", "viewRatePage").size(), before + 1);
}

TEST_F(SystemToolTest, CallLogNamesTheCallingThread) {
    // A new std::thread is unknown to the JVM until it is attached, so this call also covers that
    // case. The join makes sure the call is over before the log is read.
    std::thread([] {
        JavaMethod::findStatic(kSystemTool, "getNetType", "()Z").callBool(true);
    }).join();
    const auto calls = hosttest::callsOf("SystemTool", "getNetType");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().result, "false");
    // rfind with start position 0 can match only at the beginning, so a result of 0 means the name
    // starts with the prefix.
    EXPECT_EQ(calls.back().thread.rfind("brisk-native-", 0), 0u) << calls.back().thread;
}

}  // namespace
}  // namespace brisk
