// Drawn frames of the home scene on the 720 x 1280 canvas through the real renderer (offscreen): the
// scene with its water background, and the level carousel of a 40-entry list being dragged and flung,
// each against a frame of one plain full-screen sprite of the same screen.
#include "bench/support/BenchRatios.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/GameIOTools.h"
#include "data/LevelData.h"
#include "data/LevelListPool.h"
#include "data/UserPropertyData.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/Files.h"
#include "engine/platform/OffscreenRenderView.h"
#include "engine/render/Sprite.h"
#include "engine/render/StageRenderer.h"
#include "engine/render/TextureStore.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"
#include "menu/GameMenuScene.h"

namespace {

// Times whole frames of the home scene, idle and under a scripted finger, and divides them by the
// frame time of a single sprite stretched over the same canvas. The benchmarks share one lazily
// built Screen, which holds the offscreen view, the renderer and a temporary folder for the whole
// program. Its run() starts a new stage around a given scene, so what one benchmark leaves on the
// stage does not reach the next. The report object at the end reads the measured times by function
// name once the runs are over.
constexpr float kStep = 1.0f / 60.0f;
// Works out to (1280 - 184) / 2 + 160 = 708 in scene coordinates; the drag is laid out
// symmetrically around it.
constexpr float kBandCentre = (1280.0f - 184.0f) * 0.5f + 160.0f;

struct Screen {
    Screen() {
        std::string pattern = (std::filesystem::temp_directory_path() / "menu-bench-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so it needs the mutable buffer of a named string,
        // and the result points into that buffer until it is copied into root.
        const char* made = ::mkdtemp(pattern.data());
        root = made ? std::string(made) + "/" : std::string();
        brisk::Files::shared().setSearchPaths({std::string(PACKAGE_DIR) + "/"});
        brisk::Files::shared().setWritablePath(root);
        view = brisk::OffscreenRenderView::create(720, 1280);
        // Leaves frames null as well, which is the one condition the benchmarks test before they
        // skip themselves.
        if (view == nullptr) return;
        frames = brisk::StageRenderer::create(*view);
        GameIOTools::getInstance()->loadFrameRes("Texture/GameUI-0");
        GameIOTools::getInstance()->loadFrameRes("Texture/GameUI-1");
        UserPropertyData::getInstance()->firstPlay = false;
        std::string list = "{\"InfoLevelList\": [";
        // Builds 40 entries with ids 1 to 40 that cycle through eight levels: i = 0 gives levelId
        // 1001, i = 7 gives 1008, i = 8 gives 1001 again.
        for (int i = 0; i < 40; ++i) {
            list += (i ? "," : "") + std::string("{\"id\": ") + std::to_string(i + 1) +
                    ", \"type\": 0, \"levelId\": " + std::to_string(1001 + i % 8) + "}";
        }
        LevelListPool::getInstance()->loadFromText(list + "]}", LevelListPool::kPoolName);
    }
    ~Screen() {
        // The error_code overload reports failure through its argument instead of throwing, which
        // matters inside a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    // A fresh stage drawing on the view, running `scene`, settled for a second.
    void run(brisk::Scene* scene) {
        brisk::Stage::resetShared();
        brisk::Stage& stage = brisk::Stage::shared();
        stage.setFrameSize({720.0f, 1280.0f});
        stage.setDesignResolution({720.0f, 1280.0f}, brisk::ResolutionPolicy::ShowAll);
        stage.setFrameRenderer(frames.get());
        stage.setFixedStep(kStep);
        stage.runScene(scene);
        // 60 steps of 1/60 s, run before the caller's timing loop, so start-up work and opening
        // motion stay out of the figure.
        for (int i = 0; i < 60; ++i) stage.runFrame(kStep);
    }
    static void touch(int phase, float y) {
        brisk::InputRouter& input = brisk::Stage::shared().inputRouter();
        // Converts from scene to view coordinates, the form the router is given; the constant
        // touch id 1 ties begin, moves and end into one gesture.
        const brisk::Vec2 at = brisk::Stage::shared().sceneToView({360.0f, y});
        if (phase == 0) input.handleTouchesBegin({1}, {at});
        if (phase == 1) input.handleTouchesMove({1}, {at});
        if (phase == 2) input.handleTouchesEnd({1}, {at});
    }
    std::string root;
    std::unique_ptr<brisk::OffscreenRenderView> view;
    // Declared after view because it is built from *view: members are destroyed in reverse order,
    // so the renderer goes first.
    std::unique_ptr<brisk::StageRenderer> frames;
};

Screen& screen() {
    // Built on the first call and kept until program exit, so repeated calls of the benchmark
    // functions reuse one view and one set of loaded resources.
    static Screen made;
    return made;
}

void BM_PlainSpriteFrame(benchmark::State& state) {
    if (screen().frames == nullptr) {
        state.SkipWithError("no GL context");
        return;
    }
    brisk::Scene* scene = brisk::Scene::create();
    const std::string path = GameIOTools::getInstance()->getCorrectFilePath("Texture/ui/back_0.pvr.ccz");
    brisk::Sprite* sprite = brisk::Sprite::createWithTexture(brisk::TextureStore::shared().addImage(path));
    if (sprite == nullptr) {
        state.SkipWithError("no tile picture");
        return;
    }
    // Separate factors for each axis stretch the picture to exactly 720 x 1280 whatever its own
    // size, so the baseline fills every pixel of the canvas once.
    sprite->setScale(720.0f / sprite->contentSize().width, 1280.0f / sprite->contentSize().height);
    sprite->setPosition(360.0f, 640.0f);
    scene->addChild(sprite);
    screen().run(scene);
    for (auto _ : state) brisk::Stage::shared().runFrame(kStep);
    brisk::Stage::resetShared();
}

void BM_HomeSceneFrame(benchmark::State& state) {
    if (screen().frames == nullptr) {
        state.SkipWithError("no GL context");
        return;
    }
    screen().run(GameMenuScene::create());
    for (auto _ : state) brisk::Stage::shared().runFrame(kStep);
    brisk::Stage::resetShared();
}

// Over and over: a finger drags the cards up 300 points in six moves and lets go, the carousel coasts
// and snaps; every frame of it is timed.
void BM_CarouselDragFlingFrame(benchmark::State& state) {
    if (screen().frames == nullptr) {
        state.SkipWithError("no GL context");
        return;
    }
    screen().run(GameMenuScene::create());
    long frame = 0;
    float y = kBandCentre;
    for (auto _ : state) {
        // One gesture cycle lasts 90 frames, or 1.5 s of stage time: touch down on frame 0, moves
        // on 1 to 6, release on 7, then 82 frames without input. The figure is therefore an
        // average over dragging, coasting and resting frames.
        const long phase = frame % 90;
        if (phase == 0) {
            // Starts at 708 - 150 = 558; six moves of 50 end at 858, which is 150 past the centre.
            y = kBandCentre - 150.0f;
            Screen::touch(0, y);
        } else if (phase <= 6) {
            y += 50.0f;
            Screen::touch(1, y);
        } else if (phase == 7) {
            Screen::touch(2, y);
        }
        brisk::Stage::shared().runFrame(kStep);
        ++frame;
    }
    brisk::Stage::resetShared();
}

BENCHMARK(BM_PlainSpriteFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_HomeSceneFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_CarouselDragFlingFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5);

const brisk::BenchReport report([](const brisk::RatioReporter& reporter) {
    // The names must match the benchmark functions exactly. With five repetitions the reporter
    // returns the median, stored without the repeat suffix.
    const double plain = reporter.nanoseconds("BM_PlainSpriteFrame");
    // A target of 0.0 makes printRatio print the bare ratio with no goal beside it.
    brisk::printRatio("home scene frame with the water background / plain sprite frame",
                      reporter.nanoseconds("BM_HomeSceneFrame"), plain, 0.0);
    brisk::printRatio("carousel drag-and-fling frame, 40 levels / plain sprite frame",
                      reporter.nanoseconds("BM_CarouselDragFlingFrame"), plain, 0.0);
});

}  // namespace
