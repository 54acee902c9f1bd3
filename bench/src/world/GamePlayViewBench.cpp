// The gameplay view's frame on the largest sample level (world step, the views' steps and the camera),
// against a bare b2World::Step of the same bodies, reported as a ratio measured in the same run; and a
// 600-frame scripted headless run of a level with drawing, reporting the 50th and 99th percentile frame
// times (target: p99 at most 4 ms on the software GL of the build machines).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "bench/support/BenchRatios.h"
#include "tests/src/support/GamePlayPlayer.h"

namespace {

constexpr double kTargetRatio = 0.0;  // reported, not bounded: the views' share is the figure of interest
constexpr double kTargetP99Ms = 4.0;
const char* kLargestLevel = "level_08";

std::string levelScript(const std::string& level) {
    std::ifstream in(std::string(PACKAGE_SOURCE_DIR) + "/levels/" + level + ".touch");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A bare Box2D world holding copies of the view's bodies and fixtures.
std::unique_ptr<b2World> copyWorld(const b2World& source) {
    auto copy = std::make_unique<b2World>(source.GetGravity());
    for (const b2Body* body = source.GetBodyList(); body != nullptr; body = body->GetNext()) {
        b2BodyDef def;
        def.type = body->GetType();
        def.position = body->GetPosition();
        def.angle = body->GetAngle();
        def.linearVelocity = body->GetLinearVelocity();
        def.gravityScale = body->GetGravityScale();
        b2Body* made = copy->CreateBody(&def);
        for (const b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
            b2FixtureDef f;
            f.shape = fixture->GetShape();
            f.density = fixture->GetDensity();
            f.friction = fixture->GetFriction();
            f.restitution = fixture->GetRestitution();
            f.isSensor = fixture->IsSensor();
            f.filter = fixture->GetFilterData();
            made->CreateFixture(&f);
        }
    }
    return copy;
}

void BM_BareWorldStep(benchmark::State& state) {
    testsupport::GamePlayPlayer player;
    if (!player.open(kLargestLevel)) {
        state.SkipWithError("the level did not open");
        return;
    }
    player.run(2);
    std::unique_ptr<b2World> world = copyWorld(player.view()->getPhysicsWorld()->box2d());
    for (auto _ : state) world->Step(1.0f / 60.0f, 8, 8);
    state.counters["bodies"] = static_cast<double>(world->GetBodyCount());
}
BENCHMARK(BM_BareWorldStep)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_GamePlayFrame(benchmark::State& state) {
    testsupport::GamePlayPlayer player;
    std::string error;
    if (!player.open(kLargestLevel) || !player.setScript(levelScript(kLargestLevel), error)) {
        state.SkipWithError("the level did not open");
        return;
    }
    for (auto _ : state) player.run(1);
    state.counters["bodies"] = static_cast<double>(player.view()->getPhysicsWorld()->box2d().GetBodyCount());
}
BENCHMARK(BM_GamePlayFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_ScriptedRunDrawn(benchmark::State& state) {
    for (auto _ : state) {
        testsupport::GamePlayPlayer player(true);
        std::string error;
        if (!player.canDraw() || !player.open("level_01") || !player.setScript(levelScript("level_01"), error)) {
            state.SkipWithError("no drawn level");
            return;
        }
        std::vector<double> ms;
        ms.reserve(600);
        for (int i = 0; i < 600; ++i) {
            const auto start = std::chrono::steady_clock::now();
            player.run(1);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(ms.begin(), ms.end());
        state.counters["p50_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
        std::printf("600 drawn frames of level_01: p50 %.3f ms, p99 %.3f ms (target p99 <= %.1f ms)\n", ms[ms.size() / 2],
                    ms[ms.size() * 99 / 100], kTargetP99Ms);
    }
}
BENCHMARK(BM_ScriptedRunDrawn)->Unit(benchmark::kMillisecond)->Iterations(1);

const brisk::BenchReport report([](const brisk::RatioReporter& reporter) {
    brisk::printRatio("gameplay frame / bare world step", reporter.nanoseconds("BM_GamePlayFrame"),
                      reporter.nanoseconds("BM_BareWorldStep"), kTargetRatio);
});

}  // namespace
