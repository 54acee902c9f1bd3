// A level frame with most of its elements off screen against the same frame holding only the elements
// on screen, CPU side (the visit, the batching and the submit up to the last GL call; the frame is
// finished untimed between frames). The level: the largest sample level stacked eight times on top of
// itself (a level about 25 screens tall), its camera at the start; every element whose drawing lies
// wholly outside the visible rectangle is taken out of the tree for the second half.
// The halves alternate in blocks of frames (taking elements out and back in is not timed, and the first
// frame after each change is not counted); each run's figure is the ratio of the two halves' median
// frames, and the program prints the median of three runs (goal <= 1.2x).
#include <benchmark/benchmark.h>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/BenchRatios.h"
#include "engine/render/Renderer.h"
#include "tests/src/support/GamePlayPlayer.h"

namespace {

const char* kLevel = "level_08";
constexpr double kGoal = 1.2;
constexpr int kPixels = 256;
constexpr int kBlocks = 20;
constexpr int kFramesPerBlock = 15;
constexpr int kStacked = 8;

// The level's text with every element list repeated `kStacked` times, each copy one level height up.
std::string stackedLevel() {
    std::ifstream in(std::string(PACKAGE_SOURCE_DIR) + "/levels/" + kLevel + ".json");
    std::ostringstream text;
    text << in.rdbuf();
    rapidjson::Document level;
    level.Parse(text.str().c_str());
    if (level.HasParseError() || !level.IsObject()) return {};
    const float height = level["borderT"].GetFloat() - level["borderB"].GetFloat();
    auto& allocator = level.GetAllocator();
    for (auto& member : level.GetObject()) {
        if (!member.value.IsArray()) continue;
        rapidjson::Value copies(rapidjson::kArrayType);
        for (int floor = 1; floor < kStacked; ++floor) {
            for (const auto& element : member.value.GetArray()) {
                rapidjson::Value copy(element, allocator);
                if (!copy.IsObject()) continue;
                if (copy.HasMember("position"))
                    copy["position"]["y"].SetFloat(copy["position"]["y"].GetFloat() + height * floor);
                // Elements are keyed by name: each copy takes a name of its own.
                if (copy.HasMember("name") && copy["name"].IsString()) {
                    const std::string name = std::string(copy["name"].GetString()) + "_" + std::to_string(floor);
                    copy["name"].SetString(name.c_str(), static_cast<rapidjson::SizeType>(name.size()), allocator);
                }
                copies.PushBack(copy, allocator);
            }
        }
        for (auto& copy : copies.GetArray()) member.value.PushBack(rapidjson::Value(copy, allocator), allocator);
    }
    level["borderT"].SetInt(level["borderB"].GetInt() + static_cast<int>(height) * kStacked);
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    level.Accept(writer);
    return out.GetString();
}

struct Element {
    brisk::Retained<brisk::Node> node;
    int localZ = 0;
};

// Whether anything the subtree draws meets the visible rectangle (transforms as the last visit left them).
bool drawsInside(brisk::Node* node, const brisk::Rect& visible) {
    if (!node->isVisible()) return false;
    brisk::Rect drawn;
    if (node->drawnBounds(drawn) && node->visitTransform().transformRect(drawn).intersects(visible)) return true;
    for (brisk::Node* child : node->children()) {
        if (drawsInside(child, visible)) return true;
    }
    return false;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

std::vector<double>& runRatios() {
    static std::vector<double> ratios;
    return ratios;
}

void BM_LevelFrameWithElementsOffScreen(benchmark::State& state) {
    testsupport::GamePlayPlayer player;
    brisk::Retained<ResourceLevel> level = testsupport::GamePlayPlayer::levelFromText(stackedLevel());
    if (!level || !player.open(level.get())) {
        state.SkipWithError("the level did not open");
        return;
    }
    player.run(2);
    brisk::Renderer renderer;
    if (!renderer.init()) {
        state.SkipWithError("no renderer");
        return;
    }
    brisk::Stage& stage = brisk::Stage::shared();
    const brisk::Mat4 projection = stage.projection();
    brisk::Scene* scene = player.scene();
    GamePlayView* view = player.view();

    // A logic-only visit brings every transform up to date; then the off-screen elements are found.
    scene->visit(nullptr, brisk::Mat4::identity(), 0);
    const brisk::Rect visible(stage.visibleOrigin(), stage.visibleSize());
    std::vector<Element> offScreen;
    std::size_t elements = 0;
    for (brisk::Node* child : view->children()) {
        brisk::Rect declared;
        if (!child->subtreeBounds(declared)) continue;
        ++elements;
        if (!drawsInside(child, visible)) offScreen.push_back({brisk::Retained<brisk::Node>(child), child->localZOrder()});
    }

    using Clock = std::chrono::steady_clock;
    auto frame = [&] {
        const auto start = Clock::now();
        renderer.beginFrame(projection, kPixels, kPixels, 0);
        scene->visit(&renderer, brisk::Mat4::identity(), 0);
        renderer.endFrame();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        glFinish();
        return seconds;
    };
    std::vector<double> whole, onScreenOnly;
    for (auto _ : state) {
        for (int block = 0; block < kBlocks; ++block) {
            frame();
            for (int i = 0; i < kFramesPerBlock; ++i) whole.push_back(frame());
            for (const Element& e : offScreen) view->removeChild(e.node.get(), false);
            frame();
            for (int i = 0; i < kFramesPerBlock; ++i) onScreenOnly.push_back(frame());
            for (const Element& e : offScreen) view->addChild(e.node.get(), e.localZ);
        }
    }
    const double ratio = median(whole) / median(onScreenOnly);
    runRatios().push_back(ratio);
    state.counters["elements"] = static_cast<double>(elements);
    state.counters["off_screen"] = static_cast<double>(offScreen.size());
    state.counters["whole_us"] = median(whole) * 1e6;
    state.counters["on_screen_only_us"] = median(onScreenOnly) * 1e6;
    state.counters["ratio"] = ratio;
}
BENCHMARK(BM_LevelFrameWithElementsOffScreen)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

const brisk::BenchReport report([](const brisk::RatioReporter&) {
    for (std::size_t i = 0; i < runRatios().size(); ++i) std::printf("run %zu: %.2fx\n", i + 1, runRatios()[i]);
    brisk::printRatio("level frame, most elements off screen / only the elements on screen (CPU side)",
                      median(runRatios()), 1.0, kGoal);
});

}  // namespace
