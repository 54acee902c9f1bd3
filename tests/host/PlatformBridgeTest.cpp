// Java's PlatformBridge and the library's exported entries it binds to.
#include "HostTestSupport.h"

#include "engine/base/FrameQueue.h"
#include "engine/host/JavaLocalRef.h"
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

constexpr const char* kBridge = "com/nimbelutils/lib/PlatformBridge";
// The part that the four registry entries share: a name, a number and a detail text. The result
// type is missing and is added by entrySignature, so "I" gives the signature of getNativeInt.
constexpr const char* kEntrySignature = "(Ljava/lang/String;ILjava/lang/String;)";

std::string entrySignature(const char* result) { return std::string(kEntrySignature) + result; }

// Starts each test with no handlers installed, so a test sees either the entries' defaults or only
// the handlers it sets itself.
class PlatformBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        hosttest::startTestHost();
        NativeEntryHooks::clear();
    }
    void TearDown() override {
        // Queued requests run before the handlers are cleared, so none is left over to be counted
        // by the next test.
        FrameQueue::shared().runPending();
        NativeEntryHooks::clear();
    }
};

TEST_F(PlatformBridgeTest, QueryFromANativeThreadRunsTheEntryOnTheGlThreadAtTheNextFrame) {
    std::atomic<int> runs{0};
    std::thread::id ranOn;
    NativeEntryHooks::setQueryNativeEvent([&] {
        ranOn = std::this_thread::get_id();
        ++runs;
    });
    // The request comes from a thread that is not the frame thread and has ended before the check.
    // A count of 0 at that point shows that the request was only queued.
    std::thread loader([] {
        JavaMethod ask = JavaMethod::findStatic(kBridge, "queryNativeEventOnGLThread", "()V");
        // In a lambda a failed ASSERT ends just the lambda. The test goes on and then fails while
        // waiting for the run.
        ASSERT_TRUE(ask);
        ask.callVoid();
    });
    loader.join();
    EXPECT_EQ(runs.load(), 0) << "nothing runs before the next frame";
    ASSERT_TRUE(hosttest::runFramesUntil([&] { return runs.load() > 0; }));
    EXPECT_EQ(runs.load(), 1);
    // The hook ran on the thread that runs the frames and not on the one that asked. The id is
    // written before the counter goes up, so it can be read here without a lock.
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(hosttest::callsOf("PlatformBridge", "queryNativeEventOnGLThread").empty());
}

// Requests are not merged: three made before a frame must give three runs, not one.
TEST_F(PlatformBridgeTest, SeveralQueriesBeforeAFrameAllReachTheEntry) {
    std::atomic<int> runs{0};
    NativeEntryHooks::setQueryNativeEvent([&] { ++runs; });
    JavaMethod ask = JavaMethod::findStatic(kBridge, "queryNativeEventOnGLThread", "()V");
    for (int i = 0; i < 3; ++i) ask.callVoid();
    ASSERT_TRUE(hosttest::runFramesUntil([&] { return runs.load() == 3; }));
}

TEST_F(PlatformBridgeTest, RegistryEntriesAnswerDefaultsWithoutHandlers) {
    JavaMethod getInt = JavaMethod::findStatic(kBridge, "getNativeInt", entrySignature("I").c_str());
    JavaMethod getBool = JavaMethod::findStatic(kBridge, "getNativeBool", entrySignature("Z").c_str());
    JavaMethod getString = JavaMethod::findStatic(kBridge, "getNativeString", entrySignature("Ljava/lang/String;").c_str());
    JavaMethod callVoid = JavaMethod::findStatic(kBridge, "callNativeVoid", entrySignature("V").c_str());
    ASSERT_TRUE(getInt && getBool && getString && callVoid);
    JNIEnv* env = getInt.env();
    JavaString name(env, "never-registered");
    JavaString detail(env, "");
    // The fallbacks, -1 here and true below, differ from the expected defaults. A call that failed
    // would therefore not pass for an entry that answered.
    EXPECT_EQ(getInt.callInt(-1, name, 5, detail), 0);
    EXPECT_FALSE(getBool.callBool(true, name, 5, detail));
    // callString reads a Java null as empty text and would hide the difference. Fetching the
    // object itself lets the test tell a null from an empty string.
    JavaLocalRef<jobject> text(env, getString.callObject(name, 5, detail));
    ASSERT_TRUE(text) << "getNativeString never answers null";
    EXPECT_EQ(JavaString::read(env, static_cast<jstring>(text.get())), "");
    // There is no result to compare. The call only has to return without a handler; an exception
    // left pending by it would go unnoticed here.
    callVoid.callVoid(name, 5, detail);
}

TEST_F(PlatformBridgeTest, RegistryEntriesPassNameValueAndDetailToTheHandlers) {
    struct Seen { std::string name; int value; std::string detail; };
    std::mutex mutex;
    std::vector<Seen> seen;
    // Records the arguments for all four handlers. The lock keeps the list whole whichever thread
    // an entry is called on.
    auto note = [&](const std::string& n, int v, const std::string& d) {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back({n, v, d});
    };
    // Each handler answers with something worked out from its input or unlike the fallback used
    // below, so a passing check means that the handler's own answer came back.
    NativeEntryHooks::setGetNativeInt([&](const std::string& n, int v, const std::string& d) { note(n, v, d); return v * 2; });
    NativeEntryHooks::setGetNativeBool([&](const std::string& n, int v, const std::string& d) { note(n, v, d); return true; });
    NativeEntryHooks::setGetNativeString([&](const std::string& n, int v, const std::string& d) { note(n, v, d); return d + "\xF0\x9F\x8E\x88"; });
    NativeEntryHooks::setCallNativeVoid([&](const std::string& n, int v, const std::string& d) { note(n, v, d); });

    JavaMethod getInt = JavaMethod::findStatic(kBridge, "getNativeInt", entrySignature("I").c_str());
    JavaMethod getBool = JavaMethod::findStatic(kBridge, "getNativeBool", entrySignature("Z").c_str());
    JavaMethod getString = JavaMethod::findStatic(kBridge, "getNativeString", entrySignature("Ljava/lang/String;").c_str());
    JavaMethod callVoid = JavaMethod::findStatic(kBridge, "callNativeVoid", entrySignature("V").c_str());
    JNIEnv* env = getInt.env();
    // 21 is doubled by the handler, so 42 shows that the number went in and the result came out.
    EXPECT_EQ(getInt.callInt(0, JavaString(env, "count"), 21, JavaString(env, "a")), 42);
    EXPECT_TRUE(getBool.callBool(false, JavaString(env, "flag"), -1, JavaString(env, "b")));
    // The detail has a 2-byte character on the way in and gains a 4-byte one on the way out, which
    // tests the text conversion in both directions.
    EXPECT_EQ(getString.callString("", JavaString(env, "text"), 0, JavaString(env, "caf\xC3\xA9 ")), "caf\xC3\xA9 \xF0\x9F\x8E\x88");
    callVoid.callVoid(JavaString(env, "onAdsClosed"), 7, JavaString(env, "1"));

    // No frame has run since the calls, so all four entries ran inside their calls. This differs
    // from queryNativeEventOnGLThread, which waits for a frame. It also means that the list is in
    // call order and can be read here without the lock.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].name, "count");
    EXPECT_EQ(seen[1].value, -1);
    EXPECT_EQ(seen[2].detail, "caf\xC3\xA9 ");
    EXPECT_EQ(seen[3].name, "onAdsClosed");
    EXPECT_EQ(seen[3].value, 7);
    EXPECT_EQ(seen[3].detail, "1");
}

}  // namespace
}  // namespace brisk
