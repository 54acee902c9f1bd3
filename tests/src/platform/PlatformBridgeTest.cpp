// The bridge's job queue and named callbacks, reached the way Java reaches them: through the host's
// PlatformBridge class and the library's exported entries, on the real JVM.
#include "platform/PlatformBridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/FrameQueue.h"
#include "engine/host/JavaLocalRef.h"
#include "engine/host/JavaMethod.h"
#include "engine/host/JavaString.h"
#include "engine/host/JavaVm.h"
#include "tests/host/HostTestSupport.h"

namespace {

using brisk::JavaLocalRef;
using brisk::JavaMethod;
using brisk::JavaString;
using brisk::hosttest::callsOf;
using brisk::hosttest::runFramesUntil;

// Builds the JNI descriptor for the library's entries. They all take a String, an int and a String
// and differ only in the return type, so "I" gives "(Ljava/lang/String;ILjava/lang/String;)I".
std::string entrySignature(const char* result) { return std::string("(Ljava/lang/String;ILjava/lang/String;)") + result; }

class PlatformBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        brisk::hosttest::startTestHost();
        PlatformBridge::installNativeEntries();
        // The bridge's queue and callbacks are static and outlive a fixture, so each test begins
        // by resetting them.
        PlatformBridge::resetForTesting();
    }
    void TearDown() override {
        // An empty list makes every Java name visible again. A fatal assertion can end a test
        // before it does this itself, and TearDown still runs then.
        brisk::JavaVm::setHiddenForTesting({});
        brisk::FrameQueue::shared().runPending();
        // Several tests register lambdas that capture their own locals by reference. Those locals
        // are gone by now, so the registrations must not last into the next test.
        PlatformBridge::resetForTesting();
    }

    // Java asking the library, as the host's ad controller does.
    static int javaInt(const std::string& name, int value, const std::string& detail) {
        const JavaMethod m = JavaMethod::findStatic(PlatformBridge::kJavaClass, "getNativeInt", entrySignature("I").c_str());
        // The -99 fallback differs from the 0 expected for an unregistered name, so a call that
        // never reached the library cannot pass for its default answer.
        return m.callInt(-99, JavaString(m.env(), name), value, JavaString(m.env(), detail));
    }
    static bool javaBool(const std::string& name, int value, const std::string& detail) {
        const JavaMethod m = JavaMethod::findStatic(PlatformBridge::kJavaClass, "getNativeBool", entrySignature("Z").c_str());
        // The fallback is true because the library's default is false; a failed call therefore
        // shows up in the tests that expect false.
        return m.callBool(true, JavaString(m.env(), name), value, JavaString(m.env(), detail));
    }
    // Fails the test when Java gets a null string back.
    static std::string javaString(const std::string& name, int value, const std::string& detail) {
        const JavaMethod m = JavaMethod::findStatic(PlatformBridge::kJavaClass, "getNativeString",
                                                    entrySignature("Ljava/lang/String;").c_str());
        // The call hands back a raw local reference, and the wrapper holds it while the text is
        // read.
        JavaLocalRef<jobject> text(m.env(), m.callObject(JavaString(m.env(), name), value, JavaString(m.env(), detail)));
        // This is an EXPECT because the fatal ASSERT form returns without a value and would not
        // compile in a function returning a string.
        EXPECT_TRUE(text) << "getNativeString answered a null string for " << name;
        return brisk::JavaString::read(m.env(), static_cast<jstring>(text.get()));
    }
    static void javaVoid(const std::string& name, int value, const std::string& detail) {
        const JavaMethod m = JavaMethod::findStatic(PlatformBridge::kJavaClass, "callNativeVoid", entrySignature("V").c_str());
        m.callVoid(JavaString(m.env(), name), value, JavaString(m.env(), detail));
    }
};

TEST_F(PlatformBridgeTest, JobsQueuedFromANativeThreadRunInOrderOnTheGlThreadInOneCall) {
    std::vector<int> ran;
    std::vector<std::thread::id> threads;
    // The call log may already hold requests from earlier tests, so only the growth from this
    // count is checked.
    const std::size_t asked = callsOf("PlatformBridge", "queryNativeEventOnGLThread").size();
    std::thread loader([&] {
        for (int i = 1; i <= 3; ++i) {
            // The number is captured by value because the job runs after the loop has moved on and
            // the loader thread has ended. The vectors are captured by reference and outlive the
            // jobs.
            PlatformBridge::activeNativeEventOnMainThread([&, i] {
                ran.push_back(i);
                threads.push_back(std::this_thread::get_id());
                // A job that queues another sees it run in the same call, after itself.
                if (i == 1) PlatformBridge::addNativeEvent([&] { ran.push_back(4); });
            });
        }
    });
    // Joining first means all three requests are complete before the test looks at the vectors, so
    // no lock is needed around them.
    loader.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs before the GL thread's next frame";
    // Each of the three requests asks Java once, even when earlier jobs are still waiting. The
    // fourth job is not part of this count, as it is queued only when job 1 runs.
    EXPECT_EQ(callsOf("PlatformBridge", "queryNativeEventOnGLThread").size(), asked + 3);
    // Frames are run from the test's own thread, which therefore plays the GL thread here.
    ASSERT_TRUE(runFramesUntil([&] { return ran.size() == 4; }));
    // Job 4 is added while 2 and 3 are already waiting, so it goes behind them rather than
    // straight after job 1.
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    // Only jobs 1 to 3 record a thread id; the nested job records just its number.
    for (const auto& id : threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(PlatformBridge::pendingNativeEvents(), 0u);
}

TEST_F(PlatformBridgeTest, WithoutTheJavaMethodTheJobWaitsForALaterRequest) {
    int runs = 0;
    // The part after the dot hides a single method; the class itself can still be found.
    brisk::JavaVm::setHiddenForTesting({"com/nimbelutils/lib/PlatformBridge.queryNativeEventOnGLThread"});
    PlatformBridge::activeNativeEventOnMainThread([&] { ++runs; });
    // Five frames show that the job is not merely late. Without the Java request no frame picks up
    // the queue, and the job stays counted as pending.
    for (int frame = 0; frame < 5; ++frame) brisk::FrameQueue::shared().runPending();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(PlatformBridge::pendingNativeEvents(), 1u);
    brisk::JavaVm::setHiddenForTesting({});
    // The second request gets through to Java and releases both jobs. Adding 10 instead of 1 tells
    // them apart: 1 + 10 = 11 is reached only if each ran exactly once.
    PlatformBridge::activeNativeEventOnMainThread([&] { runs += 10; });
    ASSERT_TRUE(runFramesUntil([&] { return runs == 11; }));
    PlatformBridge::queryNativeEvent();  // an empty queue returns at once
    EXPECT_EQ(runs, 11);
}

TEST_F(PlatformBridgeTest, NamesWithoutCallbacksAnswerDefaults) {
    // The value and detail are deliberately not defaults themselves, so an answer that merely
    // echoed them would fail.
    EXPECT_EQ(javaInt("never", 3, "x"), 0);
    EXPECT_FALSE(javaBool("never", 3, "x"));
    EXPECT_EQ(javaString("never", 3, "x"), "");
    // There is no answer to compare; the call just has to return although no callback has this
    // name.
    javaVoid("never", 3, "x");
}

TEST_F(PlatformBridgeTest, CallbacksGetValueAndDetailAndAnswerJava) {
    PlatformBridge::regPlatformGetIntCallback("twice", [](int value, const std::string&) { return value * 2; });
    PlatformBridge::regPlatformGetBoolCallback("isA", [](int, const std::string& detail) { return detail == "a"; });
    // Text from and to Java keeps characters outside the basic plane.
    PlatformBridge::regPlatformGetStringCallback("getAdsSettingExtraArgs",
                                                 [](int value, const std::string& detail) {
                                                     // The trailing character takes four bytes in UTF-8.
                                                     // JNI's own modified UTF-8 writes such characters as
                                                     // a surrogate pair, so plain JNI text calls would
                                                     // not give the same bytes back.
                                                     return detail + std::to_string(value) + "\xF0\x9F\x8E\x88";
                                                 });
    std::vector<std::string> closed;
    PlatformBridge::regPlatformVoidCallback("onAdsClosed",
                                            [&](int value, const std::string& detail) {
                                                closed.push_back(std::to_string(value) + detail);
                                            });
    EXPECT_EQ(javaInt("twice", 21, ""), 42);
    EXPECT_TRUE(javaBool("isA", 0, "a"));
    EXPECT_FALSE(javaBool("isA", 0, "b"));
    // The expected text is the detail, then the value 7, then the callback's suffix. Its literal
    // is split before the 7 because a hex escape takes in every hex digit that follows, and
    // "\x807" would be one escape.
    EXPECT_EQ(javaString("getAdsSettingExtraArgs", 7, "caf\xC3\xA9\xF0\x9F\x98\x80"),
              "caf\xC3\xA9\xF0\x9F\x98\x80" "7\xF0\x9F\x8E\x88");
    javaVoid("onAdsClosed", 1, "unit");
    // One entry, value before detail, shows that a single Java call ran the callback once with
    // both arguments.
    EXPECT_EQ(closed, (std::vector<std::string>{"1unit"}));
}

TEST_F(PlatformBridgeTest, ALaterRegistrationReplacesAndRemovalSilences) {
    std::vector<char> calls;
    PlatformBridge::regPlatformVoidCallback("onAdsReady", [&](int, const std::string&) { calls.push_back('a'); });
    PlatformBridge::regPlatformVoidCallback("onAdsReady", [&](int, const std::string&) { calls.push_back('b'); });
    javaVoid("onAdsReady", 0, "");
    // Had the second registration been added beside the first, this would hold 'a' as well.
    EXPECT_EQ(calls, (std::vector<char>{'b'}));

    PlatformBridge::regPlatformVoidCallback("onAdsClosed", [&](int, const std::string&) { calls.push_back('c'); });
    PlatformBridge::removePlatformVoidCallback("onAdsClosed");
    // Removing a name that was never registered must be harmless.
    PlatformBridge::removePlatformVoidCallback("not-there");
    javaVoid("onAdsClosed", 0, "");
    // The one call is the 'b' from above; the removed callback added nothing.
    EXPECT_EQ(calls.size(), 1u);

    // The same name goes into three registries, then leaves two of them, to show that a removal
    // does not reach across kinds.
    PlatformBridge::regPlatformGetIntCallback("n", [](int, const std::string&) { return 5; });
    PlatformBridge::regPlatformGetBoolCallback("n", [](int, const std::string&) { return true; });
    PlatformBridge::regPlatformGetStringCallback("n", [](int, const std::string&) { return std::string("s"); });
    PlatformBridge::removePlatformGetIntCallback("n");
    PlatformBridge::removePlatformGetBoolCallback("n");
    EXPECT_EQ(javaInt("n", 0, ""), 0);
    EXPECT_FALSE(javaBool("n", 0, ""));
    EXPECT_EQ(javaString("n", 0, ""), "s");  // each registry keeps its own names
    PlatformBridge::removePlatformGetStringCallback("n");
    EXPECT_EQ(javaString("n", 0, ""), "");
}

}  // namespace
