/*
 * Drives the screen recorder through the shared SdkScreenRecorder instance and follows its state
 * with isRecording. The C++ commands and the Java methods have different names, so the call log
 * confirms that startRecorder, finishRecorder and stopRecorder arrive as startRecord, finishRecord
 * and stopRecord. With the Java class hidden, the questions answer false and a start is dropped.
 */
#include "platform/SdkScreenRecorderAndroid.h"

#include <gtest/gtest.h>

#include "engine/host/JavaVm.h"
#include "tests/host/HostTestSupport.h"

namespace {

using brisk::hosttest::callsOf;

class SdkScreenRecorderAndroidTest : public ::testing::Test {
protected:
    void SetUp() override { brisk::hosttest::startTestHost(); }
    void TearDown() override {
        brisk::JavaVm::setHiddenForTesting({});
        // The stop comes after the class is visible again, or it could not reach Java and a
        // recording might run on into the next test.
        recorder().stopRecorder();
    }
    static SdkScreenRecorder& recorder() { return *SdkScreenRecorder::getInstance(); }
};

TEST_F(SdkScreenRecorderAndroidTest, CommandsUseTheHostsMethodNames) {
    EXPECT_TRUE(recorder().isAvailable());
    EXPECT_FALSE(recorder().isRecording());
    recorder().startRecorder();
    EXPECT_TRUE(recorder().isRecording());
    recorder().finishRecorder();
    EXPECT_FALSE(recorder().isRecording());
    // A second recording is needed because finish and stop both end one, and each has to be seen
    // doing so.
    recorder().startRecorder();
    recorder().stopRecorder();
    EXPECT_FALSE(recorder().isRecording());
    // These are lower limits since the log may hold calls from other tests, including the stop
    // made by each TearDown.
    EXPECT_GE(callsOf("ScreenRecorderManager", "startRecord").size(), 2u);
    EXPECT_GE(callsOf("ScreenRecorderManager", "finishRecord").size(), 1u);
    EXPECT_GE(callsOf("ScreenRecorderManager", "stopRecord").size(), 1u);
}

TEST_F(SdkScreenRecorderAndroidTest, MissingJavaAnswersFalse) {
    brisk::JavaVm::setHiddenForTesting({"sdk/group/screenrecorder/ScreenRecorderManager"});
    EXPECT_FALSE(recorder().isAvailable());
    EXPECT_FALSE(recorder().isRecording());
    const std::size_t starts = callsOf("ScreenRecorderManager", "startRecord").size();
    recorder().startRecorder();
    EXPECT_EQ(callsOf("ScreenRecorderManager", "startRecord").size(), starts);
}

}  // namespace
