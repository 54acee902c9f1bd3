// The particle step alone for a settled pool of 300, 2,000 and 10,000 particles, per particle-step,
// and as a ratio to the bare Box2D cost of one body-step of the level-like scene measured in the same
// run. The cost per particle should stay about flat as the count grows (linear total cost).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench/support/BenchRatios.h"
#include "physics/PhysicsWorld.h"
#include "physics/SampleScenes.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kSettleSteps = 120;
constexpr int kCounts[] = {300, 2000, 10000};

void BM_BareBox2DStep(benchmark::State& state) {
    b2World world(brisk::SampleScenes::levelGravity());
    brisk::SampleScenes::buildLevelBodies(world);
    for (auto _ : state) world.Step(kDt, 8, 8);
    state.counters["bodies"] = world.GetBodyCount();
}
BENCHMARK(BM_BareBox2DStep);

void BM_ParticleStep(benchmark::State& state) {
    brisk::PhysicsWorld world(brisk::SampleScenes::levelGravity(), brisk::SampleScenes::levelParticleSettings());
    brisk::SampleScenes::buildPool(world, static_cast<int>(state.range(0)));
    for (int i = 0; i < kSettleSteps; ++i) world.step(kDt, 8, 8, 1);
    brisk::ParticleSystem& particles = world.particles();
    for (auto _ : state) particles.step(kDt, 1);
    state.counters["particles"] = particles.particleCount();
    state.counters["ns_per_particle"] = benchmark::Counter(
        static_cast<double>(particles.particleCount()), benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParticleStep)->Arg(kCounts[0])->Arg(kCounts[1])->Arg(kCounts[2]);

int bodyCountOfLevel() {
    b2World world(brisk::SampleScenes::levelGravity());
    brisk::SampleScenes::buildLevelBodies(world);
    return world.GetBodyCount();
}

int particleCountOfPool(int requested) {
    brisk::PhysicsWorld world(brisk::SampleScenes::levelGravity(), brisk::SampleScenes::levelParticleSettings());
    brisk::SampleScenes::buildPool(world, requested);
    return world.particles().particleCount();
}

const brisk::BenchReport report([](const brisk::RatioReporter& reporter) {
    const double bare = reporter.nanoseconds("BM_BareBox2DStep");
    if (bare <= 0.0) return;
    const double perBodyStep = bare / bodyCountOfLevel();
    std::printf("bare Box2D: %.1f ns per body-step\n", perBodyStep);
    double firstPerParticle = 0.0;
    for (int count : kCounts) {
        const double step = reporter.nanoseconds("BM_ParticleStep/" + std::to_string(count));
        if (step <= 0.0) continue;
        const int particles = particleCountOfPool(count);
        const double perParticle = step / particles;
        if (firstPerParticle == 0.0) firstPerParticle = perParticle;
        std::printf("%6d particles: %.1f ns per particle-step = %.3fx a body-step; per particle %.2fx the smallest pool\n",
                    particles, perParticle, perParticle / perBodyStep, perParticle / firstPerParticle);
    }
});

}  // namespace
