#include "HostTestSupport.h"

#include "engine/host/JavaHost.h"
#include "engine/host/JavaMethod.h"
#include "engine/host/JavaVm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace brisk {
namespace {

constexpr const char* kChildVariable = "BRISK_HOST_LIFECYCLE_CHILD";

// Runs in a process of its own (see below): once stopped, a process has no JVM for good.
TEST(JavaHostLifecycle, StoppedHostLeavesEveryLookupFailingForTheRestOfTheProcess) {
    if (std::getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs only in the child process of the test below";
    hosttest::startTestHost();
    ASSERT_TRUE(JavaHost::isRunning());
    // A native thread still attached to the VM must not hold up the shutdown.
    std::thread([] { JavaMethod::findStatic("brisk/host/Probe", "add", "(II)I").callInt(0, 1, 2); }).join();
    JavaMethod::findStatic("sdk/group/advertisement/AdsManager", "displayScreenAds", "()V").callVoid();  // a timer runs

    JavaHost::stop();
    EXPECT_FALSE(JavaHost::isRunning());
    EXPECT_FALSE(JavaVm::isRunning());
    EXPECT_EQ(JavaVm::env(), nullptr);
    EXPECT_FALSE(JavaMethod::findStatic("brisk/host/Probe", "add", "(II)I"));
    JavaHostConfig again;
    again.jarPath = HOST_JAR_PATH;
    EXPECT_FALSE(JavaHost::start(again)) << "a second JVM cannot be made in one process";
    EXPECT_NE(hosttest::readFile(hosttest::startTestHost().callLogPath).find("\"method\":\"shutdown\""), std::string::npos);
}

TEST(JavaHostLifecycle, StopRunsCleanlyInAFreshProcess) {
    const std::string command = std::string(kChildVariable) + "=1 /proc/" + std::to_string(::getpid()) +
                                "/exe --gtest_filter=JavaHostLifecycle.StoppedHost* > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace
}  // namespace brisk
