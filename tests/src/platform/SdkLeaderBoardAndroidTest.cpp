/*
 * Sends scores and board requests through the shared SdkLeaderBoard instance and reads back what
 * arrived in Java from the host's call log. An uploaded score is also looked up in the file the
 * host keeps. With the Java class hidden, the same calls must return quietly and log no upload.
 */
#include "platform/SdkLeaderBoardAndroid.h"

#include <gtest/gtest.h>

#include "engine/host/JavaVm.h"
#include "tests/host/HostTestSupport.h"

namespace {

using brisk::hosttest::callsOf;

class SdkLeaderBoardAndroidTest : public ::testing::Test {
protected:
    void SetUp() override { brisk::hosttest::startTestHost(); }
    // Hidden names outlast a single test, so they are cleared even if it failed.
    void TearDown() override { brisk::JavaVm::setHiddenForTesting({}); }
};

TEST_F(SdkLeaderBoardAndroidTest, ScoresAndBoardsReachJava) {
    SdkLeaderBoard::getInstance()->uploadScore(1234, "board_1003");
    EXPECT_EQ(callsOf("LeaderBoard", "uploadScore").back().args, R"([1234,"board_1003"])");
    // Calling startTestHost again is how the test gets at the host's data folder. The stored line
    // proves that the host handled the score beyond logging the call.
    EXPECT_NE(brisk::hosttest::readFile(brisk::hosttest::startTestHost().dataFolder + "/leaderboard.properties")
                  .find("board_1003=1234"),
              std::string::npos);
    SdkLeaderBoard::getInstance()->openBoards("board_\xC3\xA9");
    EXPECT_EQ(callsOf("LeaderBoard", "openBoards").back().args, "[\"board_\xC3\xA9\"]");
}

TEST_F(SdkLeaderBoardAndroidTest, MissingJavaDoesNothing) {
    brisk::JavaVm::setHiddenForTesting({"sdk/group/leaderboard/LeaderBoard"});
    const std::size_t uploads = callsOf("LeaderBoard", "uploadScore").size();
    SdkLeaderBoard::getInstance()->uploadScore(99, "b");
    SdkLeaderBoard::getInstance()->openBoards("b");
    EXPECT_EQ(callsOf("LeaderBoard", "uploadScore").size(), uploads);
}

}  // namespace
