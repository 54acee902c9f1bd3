// Without a JVM (the engine tests never start one), every Java lookup fails cleanly so callers keep their
// defaults. The JVM itself is tested in tests/host.
#include "engine/host/JavaHost.h"
#include "engine/host/JavaMethod.h"
#include "engine/host/JavaVm.h"

#include <gtest/gtest.h>

namespace brisk {
namespace {

TEST(JavaVmWithoutJvm, EveryLookupFailsAndCallsGiveTheirFallbacks) {
    // The rest of the test means something only while no JVM exists in the process, so a running
    // one stops it here.
    ASSERT_FALSE(JavaVm::isRunning());
    EXPECT_EQ(JavaVm::env(), nullptr);
    EXPECT_EQ(JavaVm::findClass(nullptr, "tool/velbrook/system/SystemTool"), nullptr);
    // A failed lookup yields a JavaMethod that tests false yet can still be called. Each call then
    // returns the fallback it was given, callObject returns null because it takes none, and
    // callVoid does nothing visible.
    JavaMethod language = JavaMethod::findStatic("tool/velbrook/system/SystemTool", "getLanguageTag", "()Ljava/lang/String;");
    EXPECT_FALSE(language);
    EXPECT_EQ(language.callString("eng"), "eng");
    // Like "eng" above, -1 differs from a zero or empty result, so a call that returned a default
    // value of its own would be noticed.
    EXPECT_EQ(language.callInt(-1), -1);
    EXPECT_FALSE(language.callBool(false));
    EXPECT_EQ(language.callObject(), nullptr);
    language.callVoid();
    EXPECT_FALSE(JavaMethod::findInstance("tool/velbrook/audio/AudioMusic", "play", "(Z)V"));
    EXPECT_FALSE(JavaMethod::findConstructor("java/util/HashMap", "()V"));
}

TEST(JavaVmWithoutJvm, HostStartFailsCleanlyWhenDisabledOrTheJarIsMissing) {
    JavaHostConfig disabled;
    // An assertion, because an untaken flag would leave the config enabled and the failure of
    // start below would then prove nothing about disabling.
    ASSERT_TRUE(JavaHost::takeRunnerFlag("--no-host", disabled));
    EXPECT_FALSE(JavaHost::start(disabled));

    JavaHostConfig missing;
    missing.jarPath = "/nonexistent/host.jar";
    EXPECT_FALSE(JavaHost::start(missing));
    EXPECT_FALSE(JavaVm::isRunning());
    EXPECT_FALSE(JavaHost::isRunning());
}

TEST(JavaVmWithoutJvm, MissingJvmLibraryMeansNoJavaAndNothingWorse) {
    JavaVmOptions options;
    options.jvmLibraryPath = "/nonexistent/lib/server/libjvm.so";
    EXPECT_FALSE(JavaVm::create(options));
    EXPECT_FALSE(JavaVm::isRunning());
    EXPECT_EQ(JavaVm::env(), nullptr);
    EXPECT_FALSE(JavaMethod::findStatic("brisk/host/Probe", "add", "(II)I"));
}

TEST(JavaHostFlags, RunnerFlagsFillTheConfig) {
    JavaHostConfig config;
    for (const char* flag : {"--host-jar=/a/host.jar", "--host-settings=/a/host.properties", "--host-data=/a/data",
                             "--host-call-log=/a/calls.jsonl", "--host-check-jni", "--host-set=language=fra",
                             "--host-set=video.reward=false"}) {
        EXPECT_TRUE(JavaHost::takeRunnerFlag(flag, config)) << flag;
    }
    // The return value says whether the flag belongs to the host, not whether its value was
    // usable: an unknown flag gives false, a malformed --host-set still gives true.
    EXPECT_FALSE(JavaHost::takeRunnerFlag("--fullscreen", config));
    EXPECT_TRUE(JavaHost::takeRunnerFlag("--host-set=novalue", config));  // taken, refused with a log line
    EXPECT_EQ(config.jarPath, "/a/host.jar");
    EXPECT_EQ(config.settingsPath, "/a/host.properties");
    EXPECT_EQ(config.dataFolder, "/a/data");
    EXPECT_EQ(config.callLogPath, "/a/calls.jsonl");
    EXPECT_TRUE(config.checkJni);
    EXPECT_TRUE(config.enabled);
    // Repeated --host-set flags append in order, and the text after the first equals sign is kept
    // whole: "--host-set=language=fra" stores "language=fra". "novalue" has no equals sign of its
    // own and leaves no entry.
    EXPECT_EQ(config.settings, (std::vector<std::string>{"language=fra", "video.reward=false"}));
}

}  // namespace
}  // namespace brisk
