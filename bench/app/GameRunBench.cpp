// The whole game as a player runs it: the `game` executable, headless on a 720 x 1280 offscreen view with
// the Java host, 600 frames with a touch script (the title touched, then a shot every 1.5 s through the
// first level and whatever scene follows). Each repetition is one run; its `--stats` line gives the
// loop pass's p50, p99 and worst time, reported against the 16.7 ms frame budget (and the 4 ms p99 the
// engine aims at, which leaves the rest of the budget to a phone's slower GPU).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/FrameTimes.h"

namespace {

constexpr int kFrames = 600;
constexpr double kTargetP99Ms = 4.0;

struct RunFigures {
    double p50 = 0, p99 = 0, worst = 0;
};

std::string touchScript() {
    std::ostringstream script;
    script << "30 down 0 360 900\n31 up 0 360 900\n";
    for (int frame = 150; frame < kFrames; frame += 90) script << frame << " down 0 360 640\n" << frame + 1 << " up 0 360 640\n";
    return script.str();
}

// Runs the game once in a fresh folder; false with a reason when it failed or printed no figures.
bool runGame(RunFigures& figures, std::string& reason) {
    std::string pattern = (std::filesystem::temp_directory_path() / "game-run-bench-XXXXXX").string();
    const std::filesystem::path root = ::mkdtemp(pattern.data());
    std::ofstream(root / "touches.txt") << touchScript();
    const std::string output = (root / "out.txt").string();
    const std::string command = std::string(GAME_EXECUTABLE) + " --headless --stats --frames " + std::to_string(kFrames) +
                                " --seed 7 --assets " + PACKAGE_DIR + " --data-dir " + (root / "data").string() +
                                " --script " + (root / "touches.txt").string() + " --log " + (root / "game.log").string() +
                                " > " + output + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(output);
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
        const auto at = line.find("frame times over");
        if (at == std::string::npos) continue;
        unsigned long count = 0;
        found = std::sscanf(line.c_str() + at, "frame times over %lu frames: p50 %lf ms, p99 %lf ms, worst %lf ms", &count,
                            &figures.p50, &figures.p99, &figures.worst) == 4 &&
                count == static_cast<unsigned long>(kFrames);
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return reason = "the game failed", false;
    if (!found) return reason = "the game printed no frame times", false;
    return true;
}

void BM_GameRun600Frames(benchmark::State& state) {
    for (auto _ : state) {
        RunFigures figures;
        std::string reason;
        if (!runGame(figures, reason)) {
            state.SkipWithError(reason.c_str());
            break;
        }
        state.counters["p50_ms"] = figures.p50;
        state.counters["p99_ms"] = figures.p99;
        state.counters["worst_ms"] = figures.worst;
        state.counters["p99_of_budget"] = figures.p99 / FrameTimes::kBudgetMs;
        const double p99OfTarget = figures.p99 / kTargetP99Ms;
        state.counters["p99_of_target"] = p99OfTarget;
        std::printf("run: p50 %.2f ms; p99 %.2f ms = %.2fx the %.1f ms target (goal <= 1x: %s); worst %.2f ms = %.2fx the "
                    "%.1f ms budget\n",
                    figures.p50, figures.p99, p99OfTarget, kTargetP99Ms, p99OfTarget <= 1.0 ? "met" : "missed",
                    figures.worst, figures.worst / FrameTimes::kBudgetMs, FrameTimes::kBudgetMs);
    }
}
BENCHMARK(BM_GameRun600Frames)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
