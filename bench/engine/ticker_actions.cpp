// One ticker tick (every node's per-frame update plus one running move action per node) at 1,000,
// 10,000 and 50,000 nodes, against a plain loop doing the same arithmetic on plain structs. Both
// halves are timed in the same iteration. Printed after the runs: the engine over the plain loop at
// 10,000 nodes, and the engine's cost per node at 10,000 and 50,000 over its cost at 1,000 (flat
// means the walk does no work that grows with the number of nodes).
// And the teardown of a stage whose nodes all run actions, at 10,000 and 50,000 nodes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include "bench/support/BenchRatios.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Tween.h"
#include "engine/base/DrainPool.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kSpinPerSecond = 90.0f;
constexpr float kMoveSeconds = 1.0f;
constexpr float kMoveBy = 10.0f;
constexpr int kRepetitions = 3;
constexpr int kSmallStage = 1000;
constexpr int kRatioStage = 10000;
constexpr double kTargetRatio = 5.0;
constexpr double kTargetFlatness = 1.1;
constexpr int kTeardownStage = 50000;
constexpr double kTargetTeardownSeconds = 0.05;

// A node whose per-frame update turns it.
class Spinner : public brisk::Node {
public:
    void update(float dt) override { setRotation(rotation() + kSpinPerSecond * dt); }
};

// The same state and arithmetic without the engine: a turn per frame and a repeating move.
struct PlainBody {
    float x = 0.0f, y = 0.0f, rotation = 0.0f;
    float fromX = 0.0f, fromY = 0.0f, elapsed = 0.0f;
};

__attribute__((noinline)) void plainStep(std::vector<PlainBody>& bodies, float dt) {
    for (PlainBody& b : bodies) b.rotation += kSpinPerSecond * dt;
    for (PlainBody& b : bodies) {
        b.elapsed += dt;
        if (b.elapsed >= kMoveSeconds) {
            b.x = b.fromX + kMoveBy;
            b.fromX = b.x;
            b.elapsed -= kMoveSeconds;
        }
        float t = b.elapsed / kMoveSeconds;
        b.x = b.fromX + kMoveBy * t;
        b.y = b.fromY;
    }
}

// A fresh shared stage running a scene of `count` turning nodes, each running a repeating move.
void buildSpinningStage(int count) {
    brisk::Stage::resetShared();
    brisk::Stage& stage = brisk::Stage::shared();
    brisk::Scene* scene = brisk::Scene::create();
    stage.runScene(scene);
    for (int i = 0; i < count; ++i) {
        Spinner* node = brisk::createInitialised<Spinner>();
        scene->addChild(node);
        node->scheduleUpdate();
        node->runAction(brisk::RepeatForever::create(brisk::Tween::moveBy(kMoveSeconds, {kMoveBy, 0.0f})));
    }
}

double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Per stage size, one figure per repetition (the repetitions are interleaved with the other runs).
std::map<int, std::vector<double>>& engineNanosecondsPerNode() {
    static std::map<int, std::vector<double>> figures;
    return figures;
}
std::map<int, std::vector<double>>& plainNanosecondsPerNode() {
    static std::map<int, std::vector<double>> figures;
    return figures;
}
std::map<int, std::vector<double>>& teardownSeconds() {
    static std::map<int, std::vector<double>> figures;
    return figures;
}

void BM_TickerAndActionsAgainstPlainLoop(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    brisk::DrainPool pool;
    buildSpinningStage(count);
    pool.drain();
    brisk::Ticker& ticker = brisk::Stage::shared().ticker();
    std::vector<PlainBody> bodies(static_cast<std::size_t>(count));

    using Clock = std::chrono::steady_clock;
    double engineSeconds = 0.0, plainSeconds = 0.0;
    for (auto _ : state) {
        auto start = Clock::now();
        ticker.update(kDt);
        auto middle = Clock::now();
        plainStep(bodies, kDt);
        benchmark::DoNotOptimize(bodies.data());
        benchmark::ClobberMemory();
        auto end = Clock::now();
        engineSeconds += std::chrono::duration<double>(middle - start).count();
        plainSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double perNode = static_cast<double>(state.iterations()) * count;
    engineNanosecondsPerNode()[count].push_back(engineSeconds / perNode * 1e9);
    plainNanosecondsPerNode()[count].push_back(plainSeconds / perNode * 1e9);
    state.counters["engine_ns_per_node"] = engineSeconds / perNode * 1e9;
    state.counters["plain_ns_per_node"] = plainSeconds / perNode * 1e9;
    state.counters["ratio"] = plainSeconds > 0.0 ? engineSeconds / plainSeconds : 0.0;
    brisk::Stage::resetShared();
    pool.drain();
}
BENCHMARK(BM_TickerAndActionsAgainstPlainLoop)
    ->Arg(kSmallStage)
    ->Arg(kRatioStage)
    ->Arg(50000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions);

// The stage built, stepped once and then torn down (only the teardown is timed).
void BM_TeardownOfRunningActions(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    using Clock = std::chrono::steady_clock;
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        brisk::DrainPool pool;
        buildSpinningStage(count);
        pool.drain();
        brisk::Stage::shared().ticker().update(kDt);
        state.ResumeTiming();
        const auto start = Clock::now();
        brisk::Stage::resetShared();
        pool.drain();
        const double once = std::chrono::duration<double>(Clock::now() - start).count();
        teardownSeconds()[count].push_back(once);
        seconds += once;
    }
    state.counters["teardown_s"] = seconds / static_cast<double>(state.iterations());
    state.counters["ns_per_node"] = seconds / static_cast<double>(state.iterations()) / count * 1e9;
}
BENCHMARK(BM_TeardownOfRunningActions)
    ->Arg(10000)
    ->Arg(kTeardownStage)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kRepetitions);

// Medians of the repetitions, each figure beside its goal.
const brisk::BenchReport report([](const brisk::RatioReporter&) {
    const double small = median(engineNanosecondsPerNode()[kSmallStage]);
    for (const auto& [count, figures] : engineNanosecondsPerNode()) {
        const double engine = median(figures);
        const double plain = median(plainNanosecondsPerNode()[count]);
        std::printf("ticker + actions at %d nodes: %.1f ns per node, plain loop %.2f ns per node\n", count, engine,
                    plain);
        if (count == kRatioStage) {
            char what[96];
            std::snprintf(what, sizeof what, "ticker + actions / plain loop at %d nodes", count);
            brisk::printRatio(what, engine, plain, kTargetRatio);
        }
        if (count != kSmallStage) {
            char what[96];
            std::snprintf(what, sizeof what, "cost per node at %d / at %d nodes", count, kSmallStage);
            brisk::printRatio(what, engine, small, kTargetFlatness);
        }
    }
    for (const auto& [count, figures] : teardownSeconds()) {
        if (count == kTeardownStage) {
            std::printf("teardown of %d nodes running actions: %.4f s (target <= %.2f s)\n", count, median(figures),
                        kTargetTeardownSeconds);
        } else {
            std::printf("teardown of %d nodes running actions: %.4f s\n", count, median(figures));
        }
    }
});

}  // namespace
