#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/src/support/GamePlayPlayer.h"
#include "tests/src/support/LevelFiles.h"

namespace {

namespace fs = std::filesystem;

const char* kLevelSources = TEST_SOURCE_DIR "/assets/src/levels/";
constexpr long kAfterLastTouch = 900;  // frames a script may take after its last touch to reach the goal

std::vector<std::string> sampleLevels() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kLevelSources)) {
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string scriptPath(const std::string& level) { return std::string(kLevelSources) + level + ".touch"; }

struct Outcome {
    bool goal = false;
    int deaths = 0;
    int bestProgress = -1;
    long frames = 0;
};

// Plays a level from its start under a script until the goal, a death or the frame limit.
Outcome play(const std::string& level, const std::string& script, long limit, std::uint64_t* hash = nullptr) {
    testsupport::GamePlayPlayer player;
    Outcome outcome;
    std::string error;
    if (!player.open(level) || !player.setScript(script, error)) return outcome;
    player.runUntilOver(limit);
    outcome.goal = player.goalReached();
    outcome.deaths = player.deaths;
    for (int p : player.progress) outcome.bestProgress = std::max(outcome.bestProgress, p);
    outcome.frames = player.frame();
    if (hash != nullptr) *hash = player.worldHash();
    return outcome;
}

class GamePlayReplay : public ::testing::TestWithParam<std::string> {};

// Every sample level is won by its touch script with no death.
TEST_P(GamePlayReplay, TouchScriptReachesTheGoal) {
    const std::string level = GetParam();
    std::ifstream in(scriptPath(level));
    ASSERT_TRUE(in) << level << " has no touch script: write one (README, playing a level headless)";
    std::ostringstream text;
    text << in.rdbuf();
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse(text.str(), error)) << error;
    const Outcome outcome = play(level, text.str(), script.lastFrame() + kAfterLastTouch);
    EXPECT_TRUE(outcome.goal) << level << ": best progress " << outcome.bestProgress << " after " << outcome.frames << " frames";
    EXPECT_EQ(outcome.deaths, 0) << level;
}

INSTANTIATE_TEST_SUITE_P(SampleLevels, GamePlayReplay, ::testing::ValuesIn(sampleLevels()),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

}  // namespace

namespace {

// The golden course: a fixture level and the touch script that wins it (written by tools/touchsearch),
// played to the goal's final shot. The world's hash (every body and particle, the ball and the camera)
// is folded in every 60 frames and at the end, so the figure sees the whole play: the same bits on every
// run and in every build. A change of it means the game plays differently; update it only on purpose.
constexpr std::uint64_t kGoldenCourseHash = 0xd11b135bd43b07b5ull;
constexpr long kGoldenLimit = 3000;
constexpr long kFoldEvery = 60;

struct GoldenRun {
    std::uint64_t hash = 0;
    bool won = false;
    int deaths = 0;
    std::vector<int> progress;
    long frames = 0;
};

GoldenRun playGoldenCourse(const std::string& script) {
    GoldenRun run;
    testsupport::GamePlayPlayer player;
    std::string error;
    if (!player.writeLevel("golden_course", testsupport::readSourceFile("tests/src/world/fixtures/golden_course.json")) ||
        !player.open("golden_course") || !player.setScript(script, error)) {
        return run;
    }
    std::uint64_t hash = 1469598103934665603ull;
    auto fold = [&hash](std::uint64_t value) { hash = (hash ^ value) * 1099511628211ull; };
    while (player.frame() < kGoldenLimit && !player.finished) {
        player.run(1);
        if (player.frame() % kFoldEvery == 0) fold(player.worldHash());
    }
    fold(player.worldHash());
    run.hash = hash;
    run.won = player.finished;
    run.deaths = player.deaths;
    run.progress = player.progress;
    run.frames = player.frame();
    return run;
}

// The script's lines with the frames of its touch `touch` (its down and the up after it) one later.
std::string withTouchOneFrameLater(const std::string& script, int touch) {
    std::istringstream in(script);
    std::ostringstream out;
    std::string line;
    int downs = -1;
    bool shifting = false;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long frame = 0;
        std::string kind;
        if (line.empty() || line[0] == '#' || !(fields >> frame >> kind)) {
            out << line << "\n";
            continue;
        }
        if (kind == "down") shifting = ++downs == touch;
        std::string rest;
        std::getline(fields, rest);
        out << (shifting ? frame + 1 : frame) << " " << kind << rest << "\n";
        if (kind == "up") shifting = false;
    }
    return out.str();
}

class GamePlayGolden : public ::testing::Test {
protected:
    const std::string script_ = testsupport::readSourceFile("tests/src/world/fixtures/golden_course.touch");
};

TEST_F(GamePlayGolden, TheCourseIsWonWithTheSameWorldEveryRun) {
    ASSERT_FALSE(script_.empty());
    const GoldenRun first = playGoldenCourse(script_);
    EXPECT_TRUE(first.won) << "after " << first.frames << " frames";
    EXPECT_EQ(first.deaths, 0);
    EXPECT_EQ(first.progress, (std::vector<int>{0, 40, 70, 100}));
    EXPECT_EQ(playGoldenCourse(script_).hash, first.hash);
    EXPECT_EQ(first.hash, kGoldenCourseHash) << std::hex << "0x" << first.hash;
}

// The control: the hash sees the play, so each touch one frame later gives another figure.
TEST_F(GamePlayGolden, EachTouchOneFrameLaterChangesTheHash) {
    const std::uint64_t golden = playGoldenCourse(script_).hash;
    int touches = 0;
    for (std::istringstream in(script_); !in.eof();) {
        std::string line;
        std::getline(in, line);
        if (line.find(" down ") != std::string::npos) ++touches;
    }
    ASSERT_GT(touches, 0);
    for (int touch = 0; touch < touches; ++touch) {
        const std::string moved = withTouchOneFrameLater(script_, touch);
        ASSERT_NE(moved, script_);
        EXPECT_NE(playGoldenCourse(moved).hash, golden) << "touch " << touch << " one frame later";
    }
}

}  // namespace
