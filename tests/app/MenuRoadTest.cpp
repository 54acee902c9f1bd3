// The home scene driven through the `game` executable, headless, with touch scripts, as a returning
// player would: saves written by the game's own code before the launch and read back after it, the
// host's call log for what reached the platform, and screenshots for what the player saw.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/GameIOTools.h"
#include "data/LevelData.h"
#include "data/UserPropertyData.h"
#include "engine/platform/Files.h"
#include "engine/render/Image.h"
#include "tests/support/TempFolder.h"

namespace {

// Places on the 720 x 1280 canvas.
constexpr const char* kTitle = "360 900";
constexpr const char* kSelectedCard = "360 708";
constexpr const char* kStartButton = "360 130";  // the level page's main button, fully open
constexpr const char* kStoreTab = "120 60";
constexpr const char* kOptionTab = "600 60";
constexpr const char* kShieldRowButton = "542 802";
constexpr const char* kMusicSwitch = "542 444";
constexpr const char* kContinueButton = "360 128";  // the result page's continue, after a clear

class MenuRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedWritable_ = brisk::Files::shared().writablePath();
        writeReturningPlayer();
    }
    void TearDown() override {
        dropDocuments();
        brisk::Files::shared().setWritablePath(savedWritable_);
    }
    std::string dataDir() const { return folder_.file("data") + "/"; }

    // A player past the first level, with two shields, saved by the game's own documents on this
    // device's code, which the host is told to answer.
    void writeReturningPlayer() {
        useDataDir();
        UserPropertyData* player = UserPropertyData::getInstance();
        player->firstPlay = false;
        player->ball.setValue(5);
        player->shield.setValue(2);
        player->saveData();
        LevelData::getInstance()->lastPlay = 0;
        LevelData::getInstance()->saveData();
        deviceCode_ = GameIOTools::getInstance()->getDeviceCode();
        dropDocuments();
        useDataDir();
        ASSERT_FALSE(UserPropertyData::getInstance()->firstPlay) << "the saved player reads back";
        dropDocuments();
    }
    void useDataDir() {
        std::filesystem::create_directories(dataDir());
        brisk::Files::shared().setWritablePath(dataDir());
        GameIOTools::destoryInstance();
        GameIOTools::getInstance();
    }
    static void dropDocuments() {
        UserPropertyData::destroyInstance();
        LevelData::destroyInstance();
        GameIOTools::destoryInstance();
    }
    int savedShields() {
        useDataDir();
        const int shields = UserPropertyData::getInstance()->shield.getValue();
        dropDocuments();
        return shields;
    }

    // Runs the game for `frames` frames with the script; extra host settings as "KEY=VALUE".
    int play(const std::string& script, long frames, const std::string& shots, const std::vector<std::string>& settings = {}) {
        const std::string scriptPath = folder_.write("script-" + std::to_string(++runs_) + ".txt", script);
        std::string command = std::string(GAME_EXECUTABLE) + " --headless --frames " + std::to_string(frames) +
                              " --seed 3 --assets " + std::string(PACKAGE_DIR) + " --data-dir " + dataDir() +
                              " --script " + scriptPath + " --host-set=device.code=" + deviceCode_;
        if (!shots.empty()) command += " --screenshot-dir " + folder_.file("shots") + " --screenshot-at " + shots;
        for (const std::string& setting : settings) command += " --host-set=" + setting;
        command += " > " + folder_.file("log.txt") + " 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string log() const { return testsupport::TempFolder::read(folder_.file("log.txt")); }
    // Lines of the host's call log of one class and method.
    std::vector<std::string> calls(const std::string& className, const std::string& method) const {
        std::vector<std::string> found;
        std::istringstream lines(testsupport::TempFolder::read(dataDir() + "host/host-calls.jsonl"));
        for (std::string line; std::getline(lines, line);) {
            if (line.find("\"" + className + "\"") != std::string::npos &&
                line.find("\"" + method + "\"") != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }
    brisk::Image shot(long frame) const {
        char name[32];
        std::snprintf(name, sizeof name, "shots/frame-%05ld.png", frame);
        brisk::Image image;
        EXPECT_TRUE(image.loadFile(folder_.file(name))) << name;
        return image;
    }
    static std::uint32_t at(const brisk::Image& frame, int x, int y) { return frame.rgbaAt(x, frame.height() - 1 - y); }
    static std::string tap(long frame, const char* point) {
        return std::to_string(frame) + " down 0 " + point + "\n" + std::to_string(frame + 1) + " up 0 " + point + "\n";
    }

    testsupport::TempFolder folder_;
    std::string deviceCode_;
    std::string savedWritable_;
    int runs_ = 0;
};

TEST_F(MenuRoadTest, FromTheTitleThroughTheCarouselAndTheLevelPageIntoTheLevel) {
    // Title, the home scene's carousel, the selected card, the level page's start, the level's first hops.
    const std::string script = tap(30, kTitle) + tap(110, kSelectedCard) + tap(170, kStartButton) + tap(235, "360 640") +
                               tap(275, "360 640");
    ASSERT_EQ(play(script, 300, "100,160,299"), 0) << log();
    // The home scene: the carousel over the water with the tab bar up.
    const brisk::Image home = shot(100);
    EXPECT_NE(at(home, 60, 708), at(home, 700, 300));
    // The level page: the tab bar is gone, the card fills the screen centre.
    const brisk::Image page = shot(160);
    EXPECT_NE(at(page, 360, 30), at(home, 360, 30));
    // The level started: the analytics start event of the first level reached the host.
    const auto starts = calls("StatisticsManager", "levelStart");
    ASSERT_EQ(starts.size(), 1u) << log();
    EXPECT_NE(starts[0].find("1001"), std::string::npos) << starts[0];
}

TEST_F(MenuRoadTest, AClearedLevelContinuedFromTheResultPageOpensTheNextLevelsPage) {
    // Title, carousel, card, level page, start, the level's two hops into the goal, then the result
    // page's continue: the home scene comes back with the next entry's page open.
    const std::string script = tap(30, kTitle) + tap(110, kSelectedCard) + tap(170, kStartButton) + tap(235, "360 640") +
                               tap(275, "360 640") + tap(640, kContinueButton);
    ASSERT_EQ(play(script, 900, "600,899"), 0) << log();
    const auto finishes = calls("StatisticsManager", "levelFinish");
    ASSERT_EQ(finishes.size(), 1u) << log();
    EXPECT_NE(finishes[0].find("1001"), std::string::npos) << finishes[0];
    // The level page of the second entry: its place in the list is saved, and its cover shows the second
    // level's colour (200, 230, 255: bluer than red) where the first level's is warmer.
    useDataDir();
    EXPECT_EQ(LevelData::getInstance()->lastPlay, 1);
    dropDocuments();
    const brisk::Image page = shot(899);
    const std::uint32_t cover = at(page, 200, 560);
    EXPECT_GT(static_cast<int>((cover >> 8) & 0xff), static_cast<int>(cover >> 24)) << std::hex << cover;
}

TEST_F(MenuRoadTest, AFreeShieldForAnAwardedVideoIsSavedAndACancelledOneChangesNothing) {
    const std::string script = tap(30, kTitle) + tap(110, kStoreTab) + tap(160, kShieldRowButton);
    ASSERT_EQ(play(script, 300, "159"), 0) << log();
    EXPECT_EQ(calls("AdsManager", "displayVideoAds").size(), 1u) << log();
    EXPECT_EQ(savedShields(), 3);

    ASSERT_EQ(play(script, 300, "", {"video.reward=false"}), 0) << log();
    EXPECT_EQ(calls("AdsManager", "displayVideoAds").size(), 2u) << log();
    EXPECT_EQ(savedShields(), 3);
}

TEST_F(MenuRoadTest, SwitchingTheMusicOffReachesTheHostsAudio) {
    const std::string script = tap(30, kTitle) + tap(110, kOptionTab) + tap(160, kMusicSwitch);
    ASSERT_EQ(play(script, 180, "159"), 0) << log();
    const auto volumes = calls("AudioMusic", "setGlobalVolume");
    ASSERT_EQ(volumes.size(), 1u) << log();
    EXPECT_NE(volumes[0].find("[0.0]"), std::string::npos) << volumes[0];
    EXPECT_TRUE(calls("AudioEffect", "setGlobalVolume").empty());
}

}  // namespace
