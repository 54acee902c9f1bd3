// The road a player takes, through the `game` executable with a touch script, headless, with the Java
// host: the title, the consent, the first level started and played with two shots; then a second launch
// of the same player. Checked in what the player keeps (the save documents, read back with respack), in
// the host's call log and in a screenshot.
#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "engine/render/Image.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;

int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class GameRoadTest : public ::testing::Test {
protected:
    // One launch on the player's data folder; the script is in the runner's format.
    void play(const std::string& name, const std::string& script, long frames, const std::string& shotsAt) {
        const std::string scriptPath = folder_.write(name + ".txt", script);
        const std::string command = std::string(GAME_EXECUTABLE) + " --headless --frames " + std::to_string(frames) +
                                    " --seed 7 --assets " + PACKAGE_DIR + " --data-dir " + folder_.file("data") +
                                    " --script " + scriptPath + " --screenshot-dir " + folder_.file(name) +
                                    " --screenshot-at " + shotsAt + " > " + folder_.file(name + ".log") + " 2>&1";
        ASSERT_EQ(shell(command), 0) << TempFolder::read(folder_.file(name + ".log"));
    }
    // A save document as JSON text ("" when it cannot be read).
    std::string save(const std::string& document) {
        const std::string device = TempFolder::read(folder_.file("data/host/device-code"));
        const std::string out = folder_.file(document + ".json");
        const std::string command = std::string(RESPACK_PATH) + " load " + folder_.file("data/Data/UserData/" + document + ".sav") +
                                    " " + out + " --device " + device + " > /dev/null 2>&1";
        return shell(command) == 0 ? TempFolder::read(out) : std::string();
    }
    std::string calls() { return TempFolder::read(folder_.file("data/host/host-calls.jsonl")); }
    static std::size_t count(const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }

    TempFolder folder_;
};

TEST_F(GameRoadTest, ANewPlayerStartsTheFirstLevelAndPlaysIt) {
    // Frame 30: the title (its consent box ticked). The level starts about 0.4 s later; one shot once the
    // ball sits in the first bucket (a second would reach the goal and end the new player's first play).
    play("first",
         "30 down 0 360 900\n31 up 0 360 900\n"
         "150 down 0 360 640\n151 up 0 360 640\n",
         420, "10,120,419");

    const std::string log = calls();
    EXPECT_EQ(count(log, R"("method":"levelStart","args":["1001"])"), 1u) << log;
    EXPECT_EQ(count(log, R"("level_player_skin",{"ball_skin":"5000"})"), 1u);

    rapidjson::Document level;
    level.Parse(save("Level").c_str());
    ASSERT_TRUE(level.IsObject()) << "the Level document";
    ASSERT_TRUE(level["enteredIds"].IsArray() && level["enteredIds"].Size() == 1);
    EXPECT_EQ(level["enteredIds"][0].GetInt(), 1001) << "the start records the entered level";
    EXPECT_EQ(level["lastPlay"].GetInt(), 0);

    rapidjson::Document property;
    property.Parse(save("Property").c_str());
    ASSERT_TRUE(property.IsObject()) << "the Property document";
    EXPECT_EQ(property["firstPlay"].GetInt(), 1) << "still a new player until a goal";

    // The HUD is up in the last frame: the dark shield button in the bottom-left corner.
    brisk::Image last;
    ASSERT_TRUE(last.loadFile(folder_.file("first/frame-00419.png")));
    const std::uint32_t shield = last.rgbaAt(30, last.height() - 1 - 72);
    EXPECT_LT(shield >> 24, 110u) << std::hex << shield;

    // The consent is stored: the second launch starts at once on a touch, into the first level again.
    play("second", "30 down 0 360 900\n31 up 0 360 900\n", 120, "119");
    EXPECT_EQ(count(calls(), R"("method":"levelStart","args":["1001"])"), 2u);
}

}  // namespace
