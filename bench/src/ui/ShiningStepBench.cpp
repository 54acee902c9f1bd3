// One frame of the presentation kit's per-frame work: 500 shining sprites and 200 smart labels, all
// pulsing, against a frame of the same number of plain sprites that do nothing per frame. Frames are
// stepped and visited without drawing, so the figure is the cost of the kit's steps and recolouring.
#include "bench/support/BenchRatios.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/GameIOTools.h"
#include "engine/platform/Files.h"
#include "engine/platform/OffscreenRenderView.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"
#include "ui/ShiningSprite.h"
#include "ui/SmartLabel.h"
#include "ui/TextController.h"

namespace {

// Compares the per-frame cost of 700 animated nodes with that of 700 idle sprites. Both benchmarks
// hand a scene-filling lambda to runFrames, which checks for a GL context, prepares the package
// folder, resets the stage and times only the frame loop. The folder and the one-pixel texture are
// created on first use and shared by both sides. The report prints the ratio, then releases the
// singletons and deletes the folder.
constexpr int kSprites = 500;
constexpr int kLabels = 200;
constexpr float kStep = 1.0f / 60.0f;
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A package folder with the default style's font and a writable folder, set up once for the run.
const std::string& folder() {
    // The initialiser runs once, on the first call, and its side effects on the shared Files
    // object matter as much as the path it returns.
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "bucketball-bench-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        std::string root = made ? std::string(made) + "/" : std::string();
        std::filesystem::create_directories(root + "package/fonts");
        std::filesystem::create_directories(root + "writable");
        std::error_code ignored;
        // With the error_code overload a machine lacking this font does not throw here; setup
        // simply continues without the copy.
        std::filesystem::copy_file(kFont, root + "package/fonts/almonte.ttf", ignored);
        brisk::Files::shared().setSearchPaths({root + "package/"});
        brisk::Files::shared().setWritablePath(root + "writable/");
        return root;
    }();
    return path;
}

brisk::Texture* pixel() {
    static brisk::Texture* texture = [] {
        const unsigned char white[4] = {255, 255, 255, 255};
        brisk::Texture* t = brisk::Texture::createFromData(white, brisk::PixelFormat::RGBA8888, 1, 1, true);
        // The static pointer outlives the call that made it, so it takes its own reference; both
        // benchmarks draw on this same texture.
        t->retain();
        return t;
    }();
    return texture;
}

// A fresh stage running a scene filled by `fill`; frames are logic-only (no renderer set).
template <typename Fill>
void runFrames(benchmark::State& state, Fill&& fill) {
    // Has to come before fill, which creates a texture through pixel().
    if (brisk::OffscreenRenderView::sharedForTests() == nullptr) {
        state.SkipWithError("no GL context");
        return;
    }
    // Called for its side effects: the search path must be in place before fill asks for the
    // "default" label style.
    folder();
    brisk::Stage::resetShared();
    brisk::Scene* scene = brisk::Scene::create();
    // fill returns false when a node cannot be created, and the benchmark is then skipped rather
    // than timed with a partly filled scene.
    if (!fill(scene)) {
        state.SkipWithError("the kit's nodes could not be made");
        return;
    }
    brisk::Stage::shared().runScene(scene);
    // One untimed frame takes the cost of the scene's first step and visit out of the measurement.
    brisk::Stage::shared().runFrame(kStep);
    for (auto _ : state) brisk::Stage::shared().runFrame(kStep);
    brisk::Stage::resetShared();
}

void BM_PlainSpritesFrame(benchmark::State& state) {
    runFrames(state, [](brisk::Scene* scene) {
        // Uses the sum of both counts, 500 + 200 = 700, so each side has the same number of
        // top-level nodes.
        for (int i = 0; i < kSprites + kLabels; ++i) {
            brisk::Sprite* sprite = brisk::Sprite::createWithTexture(pixel());
            // The division is on integers: i stays below 700, so every sprite lands at y = 0 with
            // x running from 0 to 699.
            sprite->setPosition(static_cast<float>(i % 700), static_cast<float>(i / 700));
            scene->addChild(sprite);
        }
        return true;
    });
}

void BM_ShiningKitFrame(benchmark::State& state) {
    runFrames(state, [](brisk::Scene* scene) {
        for (int i = 0; i < kSprites; ++i) {
            ShiningSprite* sprite = ShiningSprite::create(nullptr);
            if (sprite == nullptr) return false;
            // The sprite was created from nullptr, so it is given the shared pixel and a matching
            // 1 x 1 rectangle here; the baseline sprites use the same texture.
            sprite->setTexture(pixel());
            sprite->setTextureRect(brisk::Rect(0, 0, 1, 1));
            sprite->setPosition(static_cast<float>(i % 700), 10.0f);
            scene->addChild(sprite);
            sprite->startShining(6.0f);
        }
        for (int i = 0; i < kLabels; ++i) {
            // Each label gets its own text, "0" to "199", so the strings are one to three digits
            // long.
            SmartLabel* label = SmartLabel::create("default", std::to_string(i));
            if (label == nullptr) return false;
            label->setPosition(static_cast<float>(i * 3), 100.0f);
            scene->addChild(label);
            label->startShining(3.0f);
        }
        return true;
    });
}

// No repetitions are requested here, so unless the command line asks for them the reporter returns
// a single run's time, not a median.
BENCHMARK(BM_PlainSpritesFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShiningKitFrame)->Unit(benchmark::kMicrosecond);

const brisk::BenchReport report([](const brisk::RatioReporter& reporter) {
    const double plain = reporter.nanoseconds("BM_PlainSpritesFrame");
    const double kit = reporter.nanoseconds("BM_ShiningKitFrame");
    // A time is 0 when its benchmark did not run, for instance when filtered out; the check avoids
    // dividing by it.
    if (plain > 0 && kit > 0) {
        std::printf("frame of %d shining sprites + %d smart labels / frame of %d plain sprites: %.2fx\n", kSprites,
                    kLabels, kSprites + kLabels, kit / plain);
    }
    // Runs after all benchmarks have finished, since both sides may be called several times and
    // rely on this shared state until then.
    TextController::destoryInstance();
    GameIOTools::destoryInstance();
    std::filesystem::remove_all(folder());
});

}  // namespace
