/*
 * Tests the JNI layer against a real JVM and a small Java probe class. Each test looks a method up
 * by class, name and signature, then calls it with a fallback that is returned when the lookup or
 * the call fails. The fixture starts the shared host before each test, and afterwards shows hidden
 * classes again and checks that no Java exception is pending. Other tests cover native threads
 * that attach themselves, and the point from which leak checking is off.
 */
#include "HostTestSupport.h"

#include "engine/base/Log.h"
#include "engine/host/JavaLocalRef.h"
#include "engine/host/JavaMethod.h"
#include "engine/host/JavaString.h"
#include "engine/host/JavaVm.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define JAVA_VM_TEST_LEAK_CHECKED 1
// LeakSanitizer asks this function whether to skip its check, with non-zero meaning skip. The test
// below calls it directly to learn the current state.
extern "C" int __lsan_is_turned_off();
#endif

namespace brisk {
namespace {

constexpr const char* kProbe = "brisk/host/Probe";

class JavaVmTest : public ::testing::Test {
protected:
    void SetUp() override {
        hosttest::startTestHost();
        ASSERT_TRUE(JavaVm::isRunning());
    }
    void TearDown() override {
        // The hidden names apply to the whole process, so a test that stops halfway would
        // otherwise hide them from the tests after it.
        JavaVm::setHiddenForTesting({});
        JNIEnv* env = JavaVm::env();
        ASSERT_NE(env, nullptr);
        // JNI allows very few calls while an exception is pending, so one left behind would upset
        // tests that have nothing to do with it.
        EXPECT_FALSE(env->ExceptionCheck()) << "a Java exception was left pending";
    }
};

TEST_F(JavaVmTest, StaticCallRoundTripsIntsAndTexts) {
    JavaMethod add = JavaMethod::findStatic(kProbe, "add", "(II)I");
    ASSERT_TRUE(add);
    EXPECT_EQ(add.callInt(-1, 2, 40), 42);

    JavaMethod echo = JavaMethod::findStatic(kProbe, "echo", "(Ljava/lang/String;)Ljava/lang/String;");
    JavaMethod count = JavaMethod::findStatic(kProbe, "codePointCount", "(Ljava/lang/String;)I");
    ASSERT_TRUE(echo && count);
    struct Case { std::string text; int codePoints; };
    // JNI's own text functions use a modified UTF-8, which encodes NUL and 4-byte characters
    // differently from standard UTF-8. The last two cases fail if text is passed through without
    // conversion.
    const Case cases[] = {
        {"", 0},
        {"plain", 5},
        {"caf\xC3\xA9", 4},                          // 2-byte character
        {"\xF0\x9F\x98\x80 smile", 7},               // 4-byte character: one code point, a surrogate pair
        {std::string("nul\0inside", 10), 10},        // NUL travels as a character, not a terminator
    };
    for (const Case& c : cases) {
        JavaString text(echo.env(), c.text);
        // The echo covers both directions at once. The count is made on the Java side, so it also
        // catches two conversion errors that cancel each other out.
        EXPECT_EQ(echo.callString("fallback", text), c.text);
        EXPECT_EQ(count.callInt(-1, text), c.codePoints) << c.text;
    }
}

TEST_F(JavaVmTest, NullJavaStringReadsAsEmptyText) {
    JavaMethod nothing = JavaMethod::findStatic(kProbe, "nothing", "()Ljava/lang/String;");
    ASSERT_TRUE(nothing);
    // The fallback stands for a call that failed. This call succeeds and returns null, which is
    // read as empty text instead.
    EXPECT_EQ(nothing.callString("fallback"), "");
}

TEST_F(JavaVmTest, InstanceCallRoundTrip) {
    JavaMethod make = JavaMethod::findConstructor(kProbe, "(Ljava/lang/String;)V");
    JavaMethod describe = JavaMethod::findInstance(kProbe, "describe", "(I)Ljava/lang/String;");
    ASSERT_TRUE(make && describe);
    // The new object is a local reference, held by the wrapper so that it is released at the end
    // of the test.
    JavaLocalRef<jobject> probe(make.env(), make.newObject(JavaString(make.env(), "ab")));
    ASSERT_TRUE(probe);
    EXPECT_EQ(describe.callStringOn(probe.get(), "fallback", 3), "ababab");
    // Without an object there is nothing to call, so the fallback comes back.
    EXPECT_EQ(describe.callStringOn(nullptr, "fallback", 3), "fallback");
}

TEST_F(JavaVmTest, MissingClassOrMethodGivesTheDefaultWithNoPendingException) {
    struct Case { const char* cls; const char* method; const char* signature; bool isStatic; };
    const Case cases[] = {
        {"no/such/Klass", "getNetType", "()I", true},
        {kProbe, "noSuchMethod", "()I", true},
        {kProbe, "add", "(JJ)I", true},          // right name, wrong signature
        {kProbe, "add", "(II)I", false},         // a static method asked for as an instance method
        {kProbe, "describe", "(I)Ljava/lang/String;", true},  // and the other way round
    };
    LogCapture log;
    for (const Case& c : cases) {
        JavaMethod method = c.isStatic ? JavaMethod::findStatic(c.cls, c.method, c.signature)
                                       : JavaMethod::findInstance(c.cls, c.method, c.signature);
        EXPECT_FALSE(method) << c.cls << "." << c.method << c.signature;
        EXPECT_FALSE(JavaVm::env()->ExceptionCheck());
        // A method that was not found can still be called: each kind of call gives its fallback
        // and callVoid does nothing. Callers therefore need no check before the call.
        EXPECT_EQ(method.callInt(7), 7);
        EXPECT_EQ(method.callString("eng"), "eng");
        EXPECT_FALSE(method.callBool(false));
        method.callVoid();
    }
    EXPECT_EQ(log.text(), "") << "a missing method is an expected answer, not an error";
}

TEST_F(JavaVmTest, HiddenClassesAndMethodsLookAbsentUntilShownAgain) {
    const char* tool = "tool/velbrook/system/SystemTool";
    // A bare class name hides the whole class, while a name with ".method" added hides only that
    // method.
    JavaVm::setHiddenForTesting({tool});
    EXPECT_FALSE(JavaMethod::findStatic(tool, "getNetType", "()Z"));
    // Each call replaces the earlier list. The class is visible again here, which is why
    // getLanguageTag is found below.
    JavaVm::setHiddenForTesting({std::string(tool) + ".getNetType"});
    EXPECT_FALSE(JavaMethod::findStatic(tool, "getNetType", "()Z"));
    EXPECT_TRUE(JavaMethod::findStatic(tool, "getLanguageTag", "()Ljava/lang/String;"));
    JavaVm::setHiddenForTesting({});
    EXPECT_TRUE(JavaMethod::findStatic(tool, "getNetType", "()Z"));
}

TEST_F(JavaVmTest, JavaExceptionIsLoggedClearedAndGivesTheFallback) {
    JavaMethod fail = JavaMethod::findStatic(kProbe, "fail", "(Ljava/lang/String;)I");
    ASSERT_TRUE(fail);
    LogCapture log;
    // The fallback -5 shows that the exception did not pass for a result. It must be cleared as
    // well, or the next JNI call on this thread would run with it pending.
    EXPECT_EQ(fail.callInt(-5, JavaString(fail.env(), "boom from Java")), -5);
    EXPECT_FALSE(JavaVm::env()->ExceptionCheck());
    EXPECT_TRUE(log.contains("IllegalStateException: boom from Java")) << log.text();
    // The VM is fine afterwards.
    EXPECT_EQ(JavaMethod::findStatic(kProbe, "add", "(II)I").callInt(-1, 1, 1), 2);
}

TEST_F(JavaVmTest, NativeThreadsAttachOnFirstUseAndDetachWhenTheyEnd) {
    EXPECT_FALSE(JavaVm::attachedByUs()) << "the thread that made the JVM is Java's own";
    constexpr int kThreads = 6;
    std::vector<std::string> names(kThreads);
    std::vector<std::thread> threads;
    std::atomic<int> sums{0};
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            // Leaving early keeps this thread's name empty, which then fails the prefix check
            // after the join.
            if (JavaVm::env() == nullptr || !JavaVm::attachedByUs()) return;
            JavaMethod add = JavaMethod::findStatic(kProbe, "add", "(II)I");
            for (int k = 0; k < 200; ++k) sums += add.callInt(0, k, 1);  // many calls, no local-ref build-up
            JavaMethod name = JavaMethod::findStatic(kProbe, "currentThreadName", "()Ljava/lang/String;");
            JavaMethod exists = JavaMethod::findStatic(kProbe, "threadExists", "(Ljava/lang/String;)Z");
            // Each thread writes only its own element of a vector that does not change size, so no
            // lock is needed.
            names[i] = name.callString("");
            if (!exists.callBool(false, JavaString(exists.env(), names[i]))) names[i] = "not visible to Java";
        });
    }
    for (std::thread& t : threads) t.join();
    // Each thread adds k + 1 for k from 0 to 199, which is 19900 + 200 = 20100, so six threads
    // give 120600. One failed call would add its fallback 0 and spoil the sum.
    EXPECT_EQ(sums.load(), kThreads * (199 * 200 / 2 + 200));

    JavaMethod exists = JavaMethod::findStatic(kProbe, "threadExists", "(Ljava/lang/String;)Z");
    for (const std::string& name : names) {
        EXPECT_EQ(name.rfind("brisk-native-", 0), 0u) << name;
        // The fallback is true here and false inside the threads, so in both places a call that
        // fails counts against the test.
        EXPECT_FALSE(exists.callBool(true, JavaString(exists.env(), name))) << name << " is still attached";
    }
}

TEST_F(JavaVmTest, ClassLookupWorksOnAThreadJavaHasNeverSeen) {
    bool found = false;
    std::thread([&] {
        // FindClass depends on the calling thread's class loader, and a thread with no Java code
        // on its stack gets the system one. A local reference also belongs to its thread, so only
        // a bool leaves the lambda.
        JavaLocalRef<jclass> cls(JavaVm::env(), JavaVm::findClass(JavaVm::env(), "com/nimbelutils/lib/ads/AdsGroupController"));
        found = static_cast<bool>(cls);
    }).join();
    EXPECT_TRUE(found);
}

#ifdef JAVA_VM_TEST_LEAK_CHECKED
// A block no pointer in memory reaches: the address is kept only XOR-ed, so leak checking sees a leak
// until `releaseHiddenBlock` frees it.
constexpr std::uintptr_t kHiddenMask = 0x5a5a5a5a5a5a5a5aULL;

// If this were inlined, the plain address could stay in the caller's registers or stack, where the
// leak check would find it and count the block as reachable.
__attribute__((noinline)) std::uintptr_t leakHiddenBlock() {
    return reinterpret_cast<std::uintptr_t>(std::malloc(48)) ^ kHiddenMask;
}

void releaseHiddenBlock(std::uintptr_t hidden) { std::free(reinterpret_cast<void*>(hidden ^ kHiddenMask)); }
#endif

// Leak checking stays on until the process makes a JVM, whose own memory it would report, and is off
// from then on.
TEST(JavaVmLeakCheck, OnUntilTheProcessMakesAJvmThenOff) {
#ifndef JAVA_VM_TEST_LEAK_CHECKED
    GTEST_SKIP() << "built without AddressSanitizer";
#else
    // The first half needs a process without a JVM, and one that has been started cannot be
    // undone, so the order of tests decides whether this one can run.
    if (__lsan_is_turned_off() != 0) GTEST_SKIP() << "an earlier test of this process made the JVM";
    const std::uintptr_t beforeJava = leakHiddenBlock();
    std::fprintf(stderr, "JavaVmLeakCheck: the next leak report is expected\n");
    // The recoverable check returns non-zero when it finds leaks and lets the process go on, so it
    // can be called again below.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 1) << "a test that starts no JVM runs without leak checking";
    releaseHiddenBlock(beforeJava);

    hosttest::startTestHost();
    ASSERT_TRUE(JavaVm::isRunning());
    const std::uintptr_t withJava = leakHiddenBlock();
    // The second block is just as unreachable as the first, so a result of 0 shows that checking
    // is off, not that nothing leaked.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "a process with a JVM still checks for leaks";
    releaseHiddenBlock(withJava);
#endif
}

}  // namespace
}  // namespace brisk
