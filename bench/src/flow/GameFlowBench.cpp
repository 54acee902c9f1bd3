// The game flow with drawing, headless: the application launched on a 720 x 1280 offscreen view, the
// title touched, then 600 frames of the first level played with a shot every 1.5 s, each frame drawn by
// the real renderer. Reports the frame time's median and 99th percentile (target p99 <= 4 ms). And the
// level start (a gameplay scene made, prepared and its first frame drawn) against loading the same
// level's tree alone, as a ratio measured in the same run.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/BenchRatios.h"
#include "core/GameIOTools.h"
#include "data/LevelPool.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/OffscreenRenderView.h"
#include "engine/scene/Stage.h"
#include "flow/GamePlayScene.h"
#include "level/ResourceLevel.h"
#include "level/ResourceUnit.h"
#include "ApplicationEntries.h"

namespace {

// Only printed as a reminder in the report; no measured value is compared with it.
constexpr double kTargetP99Ms = 4.0;
constexpr int kPlayFrames = 600;
// At 60 frames a second, 90 frames are 1.5 s. A round of 600 frames taps six times, first at frame
// 89 and last at frame 539.
constexpr int kShotEvery = 90;
// Passed to each drawn frame in place of the measured time, so a slow machine plays the same game
// time as a fast one.
constexpr float kStep = 1.0f / 60.0f;

struct Game {
    // The order matters: the file paths are set before the application exists, and the render view
    // is in place before onLaunched. The first frame is drawn here, so its cost stays out of the
    // timed loops.
    Game() {
        std::string pattern = (std::filesystem::temp_directory_path() / "flow-bench-XXXXXX").string();
        root = std::string(::mkdtemp(pattern.data())) + "/";
        brisk::Files::shared().setSearchPaths({std::string(PACKAGE_DIR) + "/"});
        brisk::Files::shared().setWritablePath(root);
        brisk::Stage::resetShared();
        application = ApplicationEntries::createApplication();
        application->initContextAttributes();
        brisk::Stage::shared().setRenderView(brisk::OffscreenRenderView::create(720, 1280));
        application->onLaunched();
        ApplicationEntries::drawFrame(kStep);
    }
    // The application ends before its writable folder is removed. The error code overload keeps a
    // failed removal from throwing out of the destructor.
    ~Game() {
        ApplicationEntries::endApplication();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    // Takes scene coordinates and converts them, as the router is fed view coordinates. Touch 1
    // begins and ends at one point with no frame drawn in between.
    static void tap(float x, float y) {
        brisk::InputRouter& input = brisk::Stage::shared().inputRouter();
        const brisk::Vec2 at = brisk::Stage::shared().sceneToView({x, y});
        input.handleTouchesBegin({1}, {at});
        input.handleTouchesEnd({1}, {at});
    }
    std::string root;
    brisk::Application* application = nullptr;
};

// Launches on the first call and is shared by all three benchmarks, which call it before their
// loops so the launch is not timed.
Game& game() {
    static Game made;
    return made;
}

void BM_FirstLevelFrames(benchmark::State& state) {
    game();
    // Gathers the frames of all rounds: 3 rounds of 600 frames give 1,800 samples.
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        // From the title (or the level of the last round) into the first level.
        if (GamePlayScene::instance == nullptr) {
            // Only needed while no gameplay scene exists. The 60 frames give the game one second
            // of its own time to get from the title into the level.
            Game::tap(360, 900);
            for (int i = 0; i < 60; ++i) ApplicationEntries::drawFrame(kStep);
        }
        if (GamePlayScene::instance == nullptr) {
            state.SkipWithError("the title did not start the first level");
            // SkipWithError does not leave the loop by itself, and going on would use the null
            // instance below.
            break;
        }
        GamePlayScene::instance->reloadCurrentGame(true);
        state.ResumeTiming();
        for (int frame = 0; frame < kPlayFrames; ++frame) {
            // The tap comes before the clock is read, so its handling is left out of the frame
            // samples, though it counts in the benchmark's own time.
            if (frame % kShotEvery == kShotEvery - 1) Game::tap(360, 640);
            const auto begin = std::chrono::steady_clock::now();
            ApplicationEntries::drawFrame(kStep);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        }
    }
    // After a skipped run there are no samples, and the indexing below would read past the end.
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    // Multiplying before dividing keeps the integer result: 1800 * 99 / 100 = 1782, always below
    // the size.
    state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
}
BENCHMARK(BM_FirstLevelFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadLevelTreeAlone(benchmark::State& state) {
    game();
    for (auto _ : state) {
        rapidjson::Document document;
        if (!ResourceUnit::loadJson(document, ResourceLevel::resourceType, "level_01")) {
            state.SkipWithError("level_01 did not load");
            break;
        }
        ResourceLevel* level = new ResourceLevel(document);
        benchmark::DoNotOptimize(level);
        // Releasing the tree is part of the timed work, as is parsing its document.
        level->release();
    }
}
BENCHMARK(BM_LoadLevelTreeAlone)->Unit(benchmark::kMicrosecond);

void BM_LevelStart(benchmark::State& state) {
    game();
    InfoLevel* level = static_cast<InfoLevel*>(LevelPool::getInstance()->findUnit(1001));
    if (level == nullptr) {
        state.SkipWithError("no level 1001");
        return;
    }
    for (auto _ : state) {
        // Each round replaces the scene of the round before, so the cost of the swap is included.
        // The scene is handed to the stage before it is prepared, and the drawn frame closes the
        // measurement.
        GamePlayScene* scene = GamePlayScene::create();
        brisk::Stage::shared().replaceScene(scene);
        scene->prepareGame(level, true);
        ApplicationEntries::drawFrame(kStep);
    }
}
BENCHMARK(BM_LevelStart)->Unit(benchmark::kMicrosecond);

const brisk::BenchReport report([](const brisk::RatioReporter& reporter) {
    const double start = reporter.nanoseconds("BM_LevelStart");
    const double tree = reporter.nanoseconds("BM_LoadLevelTreeAlone");
    // A result of 3.0 would mean that a start takes three times as long as the tree load. The
    // other reports pass their goal as the last argument; this ratio has none, hence 0.0.
    brisk::printRatio("level start (prepare to first frame drawn) / level tree load", start, tree, 0.0);
    std::printf("first level frame time p99 target <= %.1f ms (see p99_ms above)\n", kTargetP99Ms);
});

}  // namespace
