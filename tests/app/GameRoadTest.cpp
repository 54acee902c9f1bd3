// The road a player takes, through the `game` executable with a touch script, headless, with the Java
// host: the title, the consent, the first level played to its goal with two shots, the result page and
// its continue into the next level's page, whose start plays level two; then a second launch of the same
// player, which goes to the home scene. Checked in what
// the player keeps (the save documents, read back with respack) and in the host's call log.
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

TEST_F(GameRoadTest, ANewPlayerClearsTheFirstLevelAndComesBackHome) {
    // Frame 30: the title (its consent box ticked). The level starts about 0.4 s later; a shot from each
    // bucket once the ball sits in it; the continue button of the result page; the start button of the
    // next level's page.
    play("first",
         "30 down 0 360 900\n31 up 0 360 900\n"
         "150 down 0 360 640\n151 up 0 360 640\n"
         "300 down 0 360 640\n301 up 0 360 640\n"
         "900 down 0 360 128\n901 up 0 360 128\n"
         "1250 down 0 360 130\n1251 up 0 360 130\n",
         1400, "10,120,880,1200,1399");

    const std::string log = calls();
    EXPECT_EQ(count(log, R"("method":"levelStart","args":["1001"])"), 1u) << log;
    EXPECT_EQ(count(log, R"("method":"levelFinish","args":["1001"])"), 1u);
    EXPECT_EQ(count(log, R"("level_player_skin",{"ball_skin":"5000"})"), 2u) << "one for each start";

    rapidjson::Document level;
    level.Parse(save("Level").c_str());
    ASSERT_TRUE(level.IsObject()) << "the Level document";
    ASSERT_TRUE(level["levels"].IsArray() && level["levels"].Size() >= 1);
    const rapidjson::Value& first = level["levels"][0];
    EXPECT_EQ(first["id"].GetInt(), 1001);
    EXPECT_EQ(first["progress"].GetInt(), 100);
    const int best = first["fastTime"].GetInt();
    EXPECT_GT(best, 100) << "two shots take more than a second";
    EXPECT_EQ(count(log, R"("method":"uploadScore","args":[)" + std::to_string(best) + R"(,"board_level_01"])"), 1u);

    rapidjson::Document property;
    property.Parse(save("Property").c_str());
    ASSERT_TRUE(property.IsObject()) << "the Property document";
    EXPECT_EQ(property["firstPlay"].GetInt(), 0) << "the goal clears it";

    // The result page stood at frame 880: its green continue button at the bottom.
    brisk::Image result;
    ASSERT_TRUE(result.loadFile(folder_.file("first/frame-00880.png")));
    const std::uint32_t button = result.rgbaAt(100, result.height() - 1 - 100);
    EXPECT_GT((button >> 16) & 0xff, (button >> 24) + 30) << std::hex << button;
    EXPECT_EQ(count(log, R"("method":"levelStart","args":["1002"])"), 1u) << "continue leads into level two";

    // The same player again: the consent is stored, any touch starts, and the road leads home.
    const std::size_t startsBefore = count(log, R"("method":"levelStart")");
    play("second", "30 down 0 360 900\n31 up 0 360 900\n", 150, "149");
    EXPECT_EQ(count(calls(), R"("method":"levelStart")"), startsBefore) << "no level starts on the way home";
}

}  // namespace
