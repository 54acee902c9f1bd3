#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "engine/render/Image.h"
#include "tests/support/TempFolder.h"

namespace {

int runGame(const std::string& arguments, const std::string& logPath) {
    std::string command = std::string(GAME_EXECUTABLE) + " " + arguments + " > " + logPath + " 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(GameRunner, HeadlessRunWithScriptWritesScreenshotsAndHostLog) {
    testsupport::TempFolder folder;
    std::string script = folder.write("input.txt", "2 down 0 360 640\n4 move 0 370 650\n6 up 0 370 650\n8 key back\n10 tilt 0.2 0 -1\n");
    std::string args = "--headless --frames 20 --seed 3 --data-dir " + folder.file("data") + " --script " + script +
                       " --screenshot-dir " + folder.file("shots") + " --screenshot-at 0,19";
    ASSERT_EQ(runGame(args, folder.file("log.txt")), 0) << testsupport::TempFolder::read(folder.file("log.txt"));

    brisk::Image last;
    ASSERT_TRUE(last.loadFile(folder.file("shots/frame-00019.png")));
    EXPECT_EQ(last.width(), 720);
    EXPECT_EQ(last.height(), 1280);
    std::uint32_t corner = last.rgbaAt(5, 5);
    // The demonstration scene's sky (blue over red), not an empty frame.
    EXPECT_GT((corner >> 8) & 0xff, corner >> 24);
    EXPECT_TRUE(brisk::Image().loadFile(folder.file("shots/frame-00000.png")));
    // The embedded JVM ran the stand-in host, which logs every call it receives.
    EXPECT_NE(testsupport::TempFolder::read(folder.file("data/host/host-calls.jsonl")).find("\"boot\""), std::string::npos);
}

TEST(GameRunner, BadInputStopsTheRunWithAReason) {
    testsupport::TempFolder folder;
    std::string log = folder.file("log.txt");
    EXPECT_EQ(runGame("--frames nine", log), 2);
    EXPECT_NE(testsupport::TempFolder::read(log).find("--frames"), std::string::npos);

    std::string script = folder.write("bad.txt", "1 fly 2 3\n");
    EXPECT_EQ(runGame("--headless --no-host --frames 3 --data-dir " + folder.file("d") + " --script " + script, log), 1);
    EXPECT_NE(testsupport::TempFolder::read(log).find("line 1"), std::string::npos);
}

}  // namespace
