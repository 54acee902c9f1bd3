// One ticker tick (every node's per-frame update plus one running move action per node) for 10,000
// nodes, against a plain loop doing the same arithmetic on plain structs. Both halves are timed in the
// same iteration; the "ratio" counter is engine time over plain time.
// And the teardown of a stage whose nodes all run actions, at 10,000 and 50,000 nodes: the time per
// node must stay flat (target: 50,000 nodes in <= 0.05 s).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/actions/RepeatForever.h"
#include "engine/actions/Tween.h"
#include "engine/base/DrainPool.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"

namespace {

constexpr int kNodes = 10000;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kSpinPerSecond = 90.0f;
constexpr float kMoveSeconds = 1.0f;
constexpr float kMoveBy = 10.0f;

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

void BM_TickerAndActionsAgainstPlainLoop(benchmark::State& state) {
    brisk::DrainPool pool;
    brisk::Stage::resetShared();
    brisk::Stage& stage = brisk::Stage::shared();
    brisk::Scene* scene = brisk::Scene::create();
    stage.runScene(scene);
    for (int i = 0; i < kNodes; ++i) {
        Spinner* node = brisk::createInitialised<Spinner>();
        scene->addChild(node);
        node->scheduleUpdate();
        node->runAction(brisk::RepeatForever::create(brisk::Tween::moveBy(kMoveSeconds, {kMoveBy, 0.0f})));
    }
    pool.drain();
    std::vector<PlainBody> bodies(kNodes);

    using Clock = std::chrono::steady_clock;
    double engineSeconds = 0.0, plainSeconds = 0.0;
    for (auto _ : state) {
        auto start = Clock::now();
        stage.ticker().update(kDt);
        auto middle = Clock::now();
        plainStep(bodies, kDt);
        benchmark::DoNotOptimize(bodies.data());
        benchmark::ClobberMemory();
        auto end = Clock::now();
        engineSeconds += std::chrono::duration<double>(middle - start).count();
        plainSeconds += std::chrono::duration<double>(end - middle).count();
    }
    double iterations = static_cast<double>(state.iterations());
    state.counters["engine_us"] = engineSeconds / iterations * 1e6;
    state.counters["plain_us"] = plainSeconds / iterations * 1e6;
    state.counters["ratio"] = plainSeconds > 0.0 ? engineSeconds / plainSeconds : 0.0;
    brisk::Stage::resetShared();
    pool.drain();
}
BENCHMARK(BM_TickerAndActionsAgainstPlainLoop)->Unit(benchmark::kMicrosecond);

// A stage of `count` turning nodes, each running a repeating move, stepped once and then torn down.
void BM_TeardownOfRunningActions(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    using Clock = std::chrono::steady_clock;
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        brisk::DrainPool pool;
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
        pool.drain();
        stage.ticker().update(kDt);
        state.ResumeTiming();
        const auto start = Clock::now();
        brisk::Stage::resetShared();
        pool.drain();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["teardown_s"] = seconds / static_cast<double>(state.iterations());
    state.counters["ns_per_node"] = seconds / static_cast<double>(state.iterations()) / count * 1e9;
}
BENCHMARK(BM_TeardownOfRunningActions)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
