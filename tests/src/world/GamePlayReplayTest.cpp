#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/src/support/GamePlayPlayer.h"
#include "tests/src/support/LevelFiles.h"
#include "world/BucketViewRotate.h"

namespace {

namespace fs = std::filesystem;

const char* kLevelSources = TEST_SOURCE_DIR "/assets/src/levels/";
constexpr long kAfterLastTouch = 900;  // frames a script may take after its last touch to reach the goal
const brisk::Vec2 kTouchPoint{360.0f, 640.0f};

std::vector<std::string> sampleLevels() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kLevelSources)) {
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string scriptPath(const std::string& level) { return std::string(kLevelSources) + level + ".touch"; }

// One touch of a script: down at a frame, up `hold` frames later (1 for a tap).
struct Touch {
    long down = 0;
    long hold = 1;
};

std::string scriptText(const std::vector<Touch>& touches) {
    std::ostringstream text;
    text << "# One touch per shot (held while a turning bucket turns); frames at 60 per second from the level's start.\n";
    for (const Touch& touch : touches) {
        text << touch.down << " down 0 " << kTouchPoint.x << " " << kTouchPoint.y << "\n";
        text << touch.down + touch.hold << " up 0 " << kTouchPoint.x << " " << kTouchPoint.y << "\n";
    }
    return text.str();
}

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

// Writes the touch scripts beside the level sources. At each catch it tries touches from 10 frames after
// the catch on, in steps of 4 frames (a bucket that turns while touched gets touches held 1 to 240
// frames instead), and keeps the first that reaches a bucket further on without a death; when no
// touch gets on from a catch, it goes back and tries the next touch of the catch before (a random
// bucket's shot depends on everything before it). Run by hand after changing a level or a bucket's
// behaviour:
//   game_tests --gtest_also_run_disabled_tests --gtest_filter='*WriteTouchScripts*'
class ScriptSearch {
public:
    explicit ScriptSearch(std::string level) : level_(std::move(level)) {}

    // Extends `touches` (which bring the ball to `progress`) up to the goal; false when no script was found
    // within the trial budget.
    bool extend(std::vector<Touch>& touches, int progress) {
        long heldSince = 0;
        bool turning = false;
        {
            testsupport::GamePlayPlayer player;
            std::string error;
            if (!player.open(level_)) return false;
            player.setScript(scriptText(touches), error);
            const long from = touches.empty() ? 0 : touches.back().down + touches.back().hold + 1;
            player.run(from);
            while (player.frame() < from + 600 && !(player.ball() && player.ball()->isHeld() && player.ball()->getMouseJoint())) {
                player.run(1);
            }
            heldSince = player.frame();
            turning = player.ball() && dynamic_cast<BucketViewRotate*>(player.ball()->getCurrentBucket()) != nullptr;
        }
        std::vector<Touch> candidates;
        if (turning) {
            for (long hold = 1; hold <= 240; hold += 1) candidates.push_back({heldSince + 10, hold});
        } else {
            for (long wait = 10; wait <= 400; wait += 4) candidates.push_back({heldSince + wait, 1});
        }
        for (const Touch& candidate : candidates) {
            if (trials_ >= kTrialBudget) return false;
            ++trials_;
            std::vector<Touch> trial = touches;
            trial.push_back(candidate);
            testsupport::GamePlayPlayer player;
            std::string error;
            if (!player.open(level_)) return false;
            player.setScript(scriptText(trial), error);
            const long last = candidate.down + candidate.hold;
            const long limit = last + 400;
            int best = progress;
            while (player.frame() < limit && player.deaths == 0 && !player.goalReached()) {
                player.run(1);
                for (int p : player.progress) best = std::max(best, p);
                if (player.frame() > last && best > progress && player.ball() && player.ball()->isHeld()) break;
            }
            if (player.deaths != 0 || best <= progress) continue;
            if (player.goalReached()) {
                touches = trial;
                return true;
            }
            if (extend(trial, best)) {
                touches = trial;
                return true;
            }
        }
        return false;
    }
    long trials() const { return trials_; }

private:
    static constexpr long kTrialBudget = 4000;
    std::string level_;
    long trials_ = 0;
};

TEST(GamePlayScripts, DISABLED_WriteTouchScripts) {
    for (const std::string& level : sampleLevels()) {
        std::vector<Touch> touches;
        ScriptSearch search(level);
        const bool won = search.extend(touches, 0);
        std::printf("%s: %s after %zu touches (%ld trials)\n", level.c_str(), won ? "won" : "NOT WON", touches.size(),
                    search.trials());
        if (won) {
            std::ofstream out(scriptPath(level));
            out << scriptText(touches);
        } else {
            std::error_code ignored;
            fs::remove(scriptPath(level), ignored);
        }
    }
}

}  // namespace

namespace {

// One course stepped 600 frames under a fixed script: the same world, bit for bit, on every run and in
// every build. A change of this figure means the game plays differently; update it only on purpose.
constexpr std::uint64_t kGoldenCourseHash = 0x70b5128594be52a1ull;

std::uint64_t goldenCourseRun() {
    testsupport::GamePlayPlayer player;
    std::string error;
    if (!player.writeLevel("golden_course", testsupport::readSourceFile("tests/src/world/fixtures/golden_course.json"))) return 0;
    if (!player.open("golden_course")) return 0;
    if (!player.setScript("30 down 0 360 640\n31 up 0 360 640\n150 down 0 100 100\n151 up 0 100 100\n"
                          "260 down 0 360 640\n261 up 0 360 640\n420 down 0 360 640\n421 up 0 360 640\n", error)) {
        return 0;
    }
    player.run(600);
    std::printf("golden course: frame %ld, progress %zu steps, deaths %d\n", player.frame(), player.progress.size(), player.deaths);
    return player.worldHash();
}

TEST(GamePlayGolden, SixHundredFramesGiveTheSameWorld) {
    const std::uint64_t first = goldenCourseRun();
    ASSERT_NE(first, 0u) << "the course did not run";
    const std::uint64_t second = goldenCourseRun();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, kGoldenCourseHash) << std::hex << "0x" << first;
}

}  // namespace
