// The whole game against the replay of its own GL calls: the `game` executable runs headless with the
// Java host and a touch script (the title touched, then a shot every 1.5 s through the first level),
// once traced by apitrace's EGL wrapper; `eglretrace` then replays that trace, the same GL calls
// without the engine, timing every call. Each frame's figure: the game's loop pass (--frame-times),
// against the sum of the replayed calls up to and including that frame's glFinish (the headless view's
// frame end). Reported as ratios of medians over the repetitions: p50 and p99 of the frames (goal
// <= 1.1x), the level-build frame (the first after the title touch that deletes textures: the start lets
// the title's go before it builds the level; goal <= 1.2x), and the
// worst frame of the title -> level transition (from the title touch to one second after the level
// build) against the run's own median frame (goal <= 2x).
// The card -> level transition is played too, untraced: a player who has won the first level (saves
// made once by a run that wins it) touches the title, the selected card of the home scene's carousel and
// its page's Start; the worst frame from that touch to the run's end (a second after the level build)
// against the run's own median frame (goal <= 2x). apitrace is installed by tools/install-deps.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/FrameTimes.h"
#include "app/InputScript.h"
#include "bench/support/BenchRatios.h"

namespace {

constexpr int kFrames = 400;
constexpr int kTitleTouchFrame = 30;
constexpr int kTransitionTailFrames = 60;
// The run that wins the first level, as the demonstration road plays it (the level's own touches from
// its frame 0, which the opening pan reaches 138 frames after launch); the saves are written at the goal.
constexpr int kLevelReadyFrame = 138;
constexpr int kWinningRunFrames = 260;
// The card run: the title, the carousel's selected card (the next level), its page's Start.
constexpr int kCardTouchFrame = 110;
constexpr int kStartTouchFrame = 170;
constexpr int kCardRunFrames = 300;
constexpr double kFrameGoal = 1.1;
constexpr double kLevelBuildGoal = 1.2;
constexpr double kTransitionGoal = 2.0;
constexpr const char* kTracer = "/usr/lib/x86_64-linux-gnu/apitrace/wrappers/egltrace.so";
constexpr const char* kRetrace = "/usr/bin/eglretrace";

namespace fs = std::filesystem;

std::string tap(int frame, const char* point) {
    return std::to_string(frame) + " down 0 " + point + "\n" + std::to_string(frame + 1) + " up 0 " + point + "\n";
}

std::string touchScript() {
    std::string script = tap(kTitleTouchFrame, "360 900");
    for (int frame = 150; frame < kFrames; frame += 90) script += tap(frame, "360 640");
    return script;
}

// The title, then the first level's shots as its own touch script has them; empty when it cannot be read.
std::string winningScript() {
    std::ifstream in(std::string(PACKAGE_SOURCE_DIR) + "/levels/level_01.touch");
    std::ostringstream text;
    text << in.rdbuf();
    InputScript level;
    std::string error;
    if (!level.parse(text.str(), error)) return std::string();
    std::string script = tap(kTitleTouchFrame, "360 900");
    for (ScriptEvent event : level.events()) {
        event.frame += kLevelReadyFrame;
        script += InputScript::format(event) + "\n";
    }
    return script;
}

std::string cardScript() {
    return tap(kTitleTouchFrame, "360 900") + tap(kCardTouchFrame, "360 708") + tap(kStartTouchFrame, "360 130");
}

struct Folder {
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "game-replay-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
        std::ofstream(path / "touches.txt") << touchScript();
        std::ofstream(path / "winning.txt") << winningScript();
        std::ofstream(path / "card.txt") << cardScript();
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

Folder& folder() {
    static Folder made;
    return made;
}

// One run of the game in `where` with the touch script `script` (a file of the folder) for `frames`
// frames; `prefix` goes in front of the command (the tracer). The frame times land in "frames.txt"
// there. Each run starts from a copy of the saves in `saves`, or from none, as the traced run did: on
// the saves of an earlier run the game would open on another screen and play other frames than the
// ones replayed.
int runGame(const fs::path& where, const std::string& prefix, const char* script = "touches.txt", int frames = kFrames,
            const fs::path& saves = {}) {
    std::error_code ignored;
    fs::remove_all(where / "data", ignored);
    fs::create_directories(where);
    if (!saves.empty()) fs::copy(saves, where / "data", fs::copy_options::recursive, ignored);
    const std::string command = "cd " + where.string() + " && " + prefix + std::string(GAME_EXECUTABLE) +
                                " --headless --frames " + std::to_string(frames) + " --seed 7 --assets " + PACKAGE_DIR +
                                " --data-dir " + (where / "data").string() + " --script " +
                                (folder().path / script).string() + " --frame-times " + (where / "frames.txt").string() +
                                " > " + (where / "out.txt").string() + " 2>&1";
    return std::system(command.c_str());
}

// The saves of a player who has won the first level, made once; empty when that run failed.
const fs::path& winnerSaves() {
    static const fs::path path = [] {
        const fs::path where = folder().path / "winner";
        const int status = runGame(where, "", "winning.txt", kWinningRunFrames);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? where / "data" : fs::path();
    }();
    return path;
}

// The replay's figures per frame: the summed time of its calls (ms), how many textures it uploads and
// how many it deletes.
struct ReplayFrames {
    std::vector<double> times;
    std::vector<int> uploads;
    std::vector<int> deletes;
};

// Reads eglretrace's --pcpu lines ("call NO gpu_start gpu_dura cpu_start cpu_dura ... NAME"), one frame
// per glFinish.
ReplayFrames readProfile(const fs::path& profile) {
    ReplayFrames frames;
    std::ifstream in(profile);
    std::string line;
    double frameNs = 0.0;
    int uploads = 0, deletes = 0;
    while (std::getline(in, line)) {
        if (line.rfind("call ", 0) != 0) continue;
        std::istringstream fields(line);
        std::string word, name;
        std::vector<std::string> all;
        while (fields >> word) all.push_back(word);
        if (all.size() < 7) continue;
        name = all.back();
        frameNs += std::atof(all[5].c_str());
        if (name == "glTexImage2D" || name == "glCompressedTexImage2D") ++uploads;
        if (name == "glDeleteTextures") ++deletes;
        if (name == "glFinish") {
            frames.times.push_back(frameNs / 1e6);
            frames.uploads.push_back(uploads);
            frames.deletes.push_back(deletes);
            frameNs = 0.0;
            uploads = deletes = 0;
        }
    }
    return frames;
}

// The trace of one run, recorded once. The wrapper is preloaded without a file name: it then writes
// "game.trace" in the working folder, and never overwrites it should a call after its unloading at exit
// start a second trace ("game.1.trace"). The traced run's own times are not used.
const fs::path& tracePath() {
    static const fs::path path = [] {
        const fs::path where = folder().path / "traced";
        runGame(where, std::string("LD_PRELOAD=") + kTracer + " ");
        return where / "game.trace";
    }();
    return path;
}

double percentileOf(const std::vector<double>& frames, double p) {
    FrameTimes times;
    for (double t : frames) times.add(t);
    return times.percentile(p);
}

double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Every repetition's frames, turned into figures once all have run (the repetitions are interleaved).
std::vector<std::vector<double>> gameRuns, replayRuns, cardRuns;
std::vector<int> replayUploads, replayDeletes;

void BM_ReplayOfTheGameGL(benchmark::State& state) {
    if (!fs::exists(tracePath())) {
        state.SkipWithError("the traced run left no trace (is apitrace installed? tools/install-deps installs it)");
        return;
    }
    for (auto _ : state) {
        const fs::path profile = folder().path / "profile.txt";
        const std::string command = std::string("WAFFLE_PLATFORM=surfaceless_egl ") + kRetrace + " --headless --pcpu " +
                                    tracePath().string() + " > " + profile.string() + " 2> " +
                                    (folder().path / "retrace.txt").string();
        const int status = std::system(command.c_str());
        ReplayFrames frames = readProfile(profile);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || frames.times.size() != static_cast<std::size_t>(kFrames)) {
            state.SkipWithError("the replay failed or did not give one frame per game frame");
            return;
        }
        replayRuns.push_back(std::move(frames.times));
        replayUploads = std::move(frames.uploads);
        replayDeletes = std::move(frames.deletes);
    }
}

void BM_GameRun(benchmark::State& state) {
    for (auto _ : state) {
        const fs::path where = folder().path / "plain";
        const int status = runGame(where, "");
        std::vector<double> frames = FrameTimes::readFrom((where / "frames.txt").string());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || frames.size() != static_cast<std::size_t>(kFrames)) {
            state.SkipWithError("the game failed or wrote no frame times");
            return;
        }
        gameRuns.push_back(std::move(frames));
    }
}

void BM_CardToLevelRun(benchmark::State& state) {
    if (winnerSaves().empty()) {
        state.SkipWithError("the run that wins the first level failed");
        return;
    }
    for (auto _ : state) {
        const fs::path where = folder().path / "card";
        const int status = runGame(where, "", "card.txt", kCardRunFrames, winnerSaves());
        std::vector<double> frames = FrameTimes::readFrom((where / "frames.txt").string());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || frames.size() != static_cast<std::size_t>(kCardRunFrames)) {
            state.SkipWithError("the card run failed or wrote no frame times");
            return;
        }
        cardRuns.push_back(std::move(frames));
    }
}
BENCHMARK(BM_ReplayOfTheGameGL)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_GameRun)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_CardToLevelRun)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The median over the runs of one figure of each run.
template <typename Figure>
double medianOf(const std::vector<std::vector<double>>& runs, Figure figure) {
    std::vector<double> values;
    for (const std::vector<double>& frames : runs) values.push_back(figure(frames));
    return median(values);
}

void printLine(const char* what, double game, double baseline, double goal, const char* baselineName) {
    std::printf("%s: %.2f ms against %s %.2f ms: ", what, game, baselineName, baseline);
    brisk::printRatio("ratio", game, baseline, goal);
}

const brisk::BenchReport report(
    [] {
        if (!fs::exists(kTracer) || !fs::exists(kRetrace)) {
            std::printf("GameReplayBench: apitrace is not installed (tools/install-deps installs it)\n");
            return;
        }
        tracePath();
    },
    [](const brisk::RatioReporter&) {
        const auto p50 = [](const std::vector<double>& f) { return percentileOf(f, 50); };
        // The worst frame of a run from `from` to `to` (its end at most).
        const auto worstOf = [](const std::vector<double>& f, std::size_t from, std::size_t to) {
            to = std::min(to, f.size());
            return from < to ? *std::max_element(f.begin() + static_cast<std::ptrdiff_t>(from),
                                                 f.begin() + static_cast<std::ptrdiff_t>(to))
                             : 0.0;
        };
        if (!cardRuns.empty()) {
            const auto cardWorst = [&worstOf](const std::vector<double>& f) { return worstOf(f, kStartTouchFrame, f.size()); };
            printLine("card -> level transition, worst frame / the run's median frame", medianOf(cardRuns, cardWorst),
                      medianOf(cardRuns, p50), kTransitionGoal, "median");
        }
        if (gameRuns.empty() || replayRuns.empty()) return;
        // The level build: the first frame after the title touch that lets textures go (the title's). The
        // pictures the level needs are uploaded over the fade's frames, so uploads no longer mark it.
        const auto build = static_cast<std::size_t>(
            std::find_if(replayDeletes.begin() + kTitleTouchFrame, replayDeletes.end(), [](int n) { return n > 0; }) -
            replayDeletes.begin());
        if (build >= replayDeletes.size()) {
            std::printf("level-build frame: none found (no frame after the title touch deletes textures)\n");
            return;
        }
        std::printf("level-build frame: %zu of %d (%d textures uploaded)\n", build, kFrames, replayUploads[build]);
        const auto p99 = [](const std::vector<double>& f) { return percentileOf(f, 99); };
        const auto atBuild = [build](const std::vector<double>& f) { return f[build]; };
        const auto transitionWorst = [build, &worstOf](const std::vector<double>& f) {
            return worstOf(f, kTitleTouchFrame, build + kTransitionTailFrames);
        };
        printLine("frame p50, game / replay of its GL calls", medianOf(gameRuns, p50), medianOf(replayRuns, p50), kFrameGoal,
                  "replay");
        printLine("frame p99, game / replay of its GL calls", medianOf(gameRuns, p99), medianOf(replayRuns, p99), kFrameGoal,
                  "replay");
        printLine("level-build frame, game / replay of that frame", medianOf(gameRuns, atBuild),
                  medianOf(replayRuns, atBuild), kLevelBuildGoal, "replay");
        printLine("title -> level transition, worst frame / the run's median frame", medianOf(gameRuns, transitionWorst),
                  medianOf(gameRuns, p50), kTransitionGoal, "median");
        // Which frame that is in each run, and what the replay of the same GL calls takes there: a worst
        // frame that its replay takes about as long is GL work, not the engine's own.
        for (const std::vector<double>& f : gameRuns) {
            const std::size_t to = std::min(build + kTransitionTailFrames, f.size());
            const auto worst = static_cast<std::size_t>(
                std::max_element(f.begin() + kTitleTouchFrame, f.begin() + static_cast<std::ptrdiff_t>(to)) - f.begin());
            std::printf("  title -> level worst frame: %zu, %.2f ms; its replay %.2f ms\n", worst, f[worst],
                        medianOf(replayRuns, [worst](const std::vector<double>& r) { return r[worst]; }));
        }
    });

}  // namespace
