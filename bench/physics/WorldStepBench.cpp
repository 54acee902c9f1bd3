// The world step of a level-like scene (1 ball, 30 static sensor circles, 20 static monsters, the two
// bound bodies), against a bare b2World::Step of the same bodies; and the same scene with the ball's
// death burst of about 300 particles, against the scene without particles.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench/support/BenchRatios.h"
#include "physics/PhysicsWorld.h"
#include "physics/SampleScenes.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
// The world keeps evolving while a benchmark steps it; every world starts again after this many
// steps, so all cases measure the same stretch of the level.
constexpr int kStepsPerScene = 600;

void BM_BareBox2DStep(benchmark::State& state) {
    std::unique_ptr<b2World> world;
    int steps = kStepsPerScene;
    for (auto _ : state) {
        if (steps == kStepsPerScene) {
            state.PauseTiming();
            world = std::make_unique<b2World>(brisk::SampleScenes::levelGravity());
            brisk::SampleScenes::buildLevelBodies(*world);
            steps = 0;
            state.ResumeTiming();
        }
        world->Step(kDt, 8, 8);
        ++steps;
    }
}
BENCHMARK(BM_BareBox2DStep);

void stepOurWorld(benchmark::State& state, bool withBurst) {
    std::unique_ptr<brisk::PhysicsWorld> world;
    brisk::SampleLevel level;
    int steps = kStepsPerScene;
    for (auto _ : state) {
        if (steps == kStepsPerScene) {
            state.PauseTiming();
            world = std::make_unique<brisk::PhysicsWorld>(brisk::SampleScenes::levelGravity(),
                                                          brisk::SampleScenes::levelParticleSettings());
            level = brisk::SampleScenes::buildLevel(*world, withBurst);
            steps = 0;
            state.ResumeTiming();
        }
        brisk::SampleScenes::stepLevel(*world, level, 1);
        ++steps;
    }
    if (world) state.counters["particles"] = world->particles().particleCount();
}

void BM_WorldStepNoParticles(benchmark::State& state) { stepOurWorld(state, false); }
BENCHMARK(BM_WorldStepNoParticles);

void BM_WorldStepWithBurst(benchmark::State& state) { stepOurWorld(state, true); }
BENCHMARK(BM_WorldStepWithBurst);

const brisk::BenchReport report([](const brisk::RatioReporter& reporter) {
    const double bare = reporter.nanoseconds("BM_BareBox2DStep");
    const double ours = reporter.nanoseconds("BM_WorldStepNoParticles");
    const double burst = reporter.nanoseconds("BM_WorldStepWithBurst");
    if (bare > 0.0 && ours > 0.0) {
        std::printf("world step / bare Box2D step (same bodies, no particles): %.3fx (target <= 1.15x)\n", ours / bare);
    }
    if (ours > 0.0 && burst > 0.0) {
        std::printf("world step with ~300 burst particles / without particles: %.3fx\n", burst / ours);
    }
});

}  // namespace
