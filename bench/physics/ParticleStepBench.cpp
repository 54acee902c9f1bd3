// One world step of a sloshing tank of liquid (side-by-side compartments under a gravity that swings
// from side to side) filled with about 300, 2,000 and 10,000 particles, against the same tank filled
// with as many dynamic Box2D circles of the particle's radius and mass, stepped alike in the same run.
// The liquid keeps sloshing, so particles keep changing grid cells in rows as wide as the tank: the
// case that costs the most to keep the neighbour grid in order. Goal: the cost per particle at the
// largest tank at most 1.1 times that at the smallest (linear total cost). The ratio to Box2D is
// printed without a goal. Then the same tanks never rocked, stepped once their liquid has settled into
// a pool at rest: particles keep their cells and the work per particle is flat, so what grows with the
// count is only what the processor cannot learn of a step too long to repeat (its branch outcomes).
// Goal: the cost per particle at the largest pool at most 1.2 times that at the smallest. Figures are
// the medians of the CPU time of each half (single-threaded work on a shared machine: waiting for a
// core would otherwise count).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench/support/BenchRatios.h"
#include "physics/PhysicsWorld.h"
#include "physics/SampleScenes.h"

namespace {

constexpr int kWarmUpSteps = 120;
constexpr int kCounts[] = {300, 2000, 10000};
constexpr int kRepetitions = 3;
constexpr double kLinearGoal = 1.1;
constexpr double kSettledGoal = 1.2;

// Built once per count and kept sloshing across the repetitions, so the interleaved runs measure the
// same steady motion and not the set-up.
struct ParticleTank {
    explicit ParticleTank(int count) : ParticleTank(count, true) {}
    ParticleTank(int count, bool rocked)
        : world(brisk::SampleScenes::levelGravity(), brisk::SampleScenes::levelParticleSettings()),
          tank(rocked ? brisk::SampleScenes::buildSloshingTank(world.box2d(), brisk::SampleScenes::levelParticleSettings(), count)
                      : brisk::SampleScenes::buildStillTank(world.box2d(), brisk::SampleScenes::levelParticleSettings(), count)) {
        particles = brisk::SampleScenes::fillTankWithParticles(world.particles(), tank);
        brisk::SampleScenes::stepTank(world, tank, rocked ? kWarmUpSteps : brisk::SampleScenes::kSettleSteps);
    }
    brisk::PhysicsWorld world;
    brisk::SampleTank tank;
    int particles = 0;
};

// The still tank, stepped once its liquid is at rest.
struct SettledPool : ParticleTank {
    explicit SettledPool(int count) : ParticleTank(count, false) {}
};

struct CircleTank {
    explicit CircleTank(int count)
        : world(brisk::SampleScenes::levelGravity()),
          tank(brisk::SampleScenes::buildSloshingTank(world, brisk::SampleScenes::levelParticleSettings(), count)) {
        circles = brisk::SampleScenes::fillTankWithCircles(world, tank, brisk::SampleScenes::levelParticleSettings());
        brisk::SampleScenes::stepTank(world, tank, kWarmUpSteps);
    }
    b2World world;
    brisk::SampleTank tank;
    int circles = 0;
};

template <typename Tank>
Tank& tankOf(int count) {
    static std::map<int, std::unique_ptr<Tank>> tanks;
    std::unique_ptr<Tank>& tank = tanks[count];
    if (!tank) tank = std::make_unique<Tank>(count);
    return *tank;
}

void perBodyCounter(benchmark::State& state, int bodies) {
    state.counters["bodies"] = bodies;
    state.counters["ns_per_body"] = benchmark::Counter(
        static_cast<double>(bodies), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ParticleTankStep(benchmark::State& state) {
    ParticleTank& tank = tankOf<ParticleTank>(static_cast<int>(state.range(0)));
    for (auto _ : state) brisk::SampleScenes::stepTank(tank.world, tank.tank, 1);
    perBodyCounter(state, tank.particles);
}
BENCHMARK(BM_ParticleTankStep)->Arg(kCounts[0])->Arg(kCounts[1])->Arg(kCounts[2])->Repetitions(kRepetitions);

void BM_SettledPoolStep(benchmark::State& state) {
    SettledPool& pool = tankOf<SettledPool>(static_cast<int>(state.range(0)));
    for (auto _ : state) brisk::SampleScenes::stepTank(pool.world, pool.tank, 1);
    perBodyCounter(state, pool.particles);
}
BENCHMARK(BM_SettledPoolStep)->Arg(kCounts[0])->Arg(kCounts[1])->Arg(kCounts[2])->Repetitions(kRepetitions);

void BM_Box2DCircleTankStep(benchmark::State& state) {
    CircleTank& tank = tankOf<CircleTank>(static_cast<int>(state.range(0)));
    for (auto _ : state) brisk::SampleScenes::stepTank(tank.world, tank.tank, 1);
    perBodyCounter(state, tank.circles);
}
BENCHMARK(BM_Box2DCircleTankStep)->Arg(kCounts[0])->Arg(kCounts[1])->Arg(kCounts[2])->Repetitions(kRepetitions);

// Prints the cost per particle-step of each count that ran, then the largest count's against the
// smallest's with its goal.
template <typename Tank>
void printCostPerParticle(const brisk::RatioReporter& reporter, const std::string& benchmark, const char* what,
                          double goal, const char* circlesBenchmark) {
    double smallest = 0.0, largest = 0.0;
    int smallestCount = 0, largestCount = 0;
    for (int count : kCounts) {
        const std::string arg = "/" + std::to_string(count);
        const double particleStep = reporter.cpuNanoseconds(benchmark + arg);
        if (particleStep <= 0.0) continue;
        const int particles = tankOf<Tank>(count).particles;
        const double perParticle = particleStep / particles;
        if (smallestCount == 0) smallest = perParticle, smallestCount = particles;
        largest = perParticle, largestCount = particles;
        std::printf("%s, %6d particles: %.1f ns per particle-step\n", what, particles, perParticle);
        const double circleStep = circlesBenchmark != nullptr ? reporter.cpuNanoseconds(circlesBenchmark + arg) : 0.0;
        if (circleStep > 0.0) {
            // Far below 1, so printed with more digits than the goals, and the other way round too.
            std::printf("sloshing tank step, %d particles / as many Box2D circles: %.4fx (Box2D %.1fx the particles)\n",
                        particles, particleStep / circleStep, circleStep / particleStep);
        }
    }
    if (largestCount != smallestCount) {
        const std::string ratio = std::string(what) + " step, cost per particle at " + std::to_string(largestCount) +
                                  " / at " + std::to_string(smallestCount);
        brisk::printRatio(ratio.c_str(), largest, smallest, goal);
    }
}

const brisk::BenchReport report([](const brisk::RatioReporter& reporter) {
    printCostPerParticle<ParticleTank>(reporter, "BM_ParticleTankStep", "sloshing tank", kLinearGoal,
                                       "BM_Box2DCircleTankStep");
    printCostPerParticle<SettledPool>(reporter, "BM_SettledPoolStep", "settled pool", kSettledGoal, nullptr);
});

}  // namespace
