#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "data/BallSkinPool.h"
#include "data/LevelData.h"
#include "data/LevelListPool.h"
#include "data/LevelPool.h"
#include "data/LevelSPool.h"
#include "data/SaveClock.h"
#include "data/ShopPool.h"
#include "data/UserPropertyData.h"
#include "engine/base/Random.h"
#include "engine/platform/Files.h"
#include "engine/platform/OffscreenRenderView.h"
#include "engine/render/Image.h"
#include "tests/src/support/GameDataFolders.h"
#include "tests/src/support/KitStage.h"
#include "tests/src/support/ServiceReset.h"
#include "tests/src/support/Shots.h"

namespace testsupport {

// What a gameplay scene needs besides its own files.
struct GameSceneOptions {
    // Frames go through the real GL renderer on the offscreen test context: draw(), atScene() and
    // screenshot() read them. Off, frames still run (schedules, actions, touches) but draw nothing.
    bool drawn = false;
    // Starts the embedded JVM with the stand-in host (brisk::hosttest::startTestHost, once per process)
    // once the files stand and before the data loads; the calling thread is the frame thread. Empty,
    // every host call answers its fallback.
    std::function<void()> startHost;
    // The generated game package (build/<preset>/package) is searched after the test's own package
    // folder, so real levels, pools, sheets and fonts load; files the test writes still win.
    bool shippedPackage = false;
    // The save clock at noon of GameScene::kDay and the five pools and both save documents loaded, as
    // the game has them after start-up. Off, the real clock, and each loads when first asked for.
    bool gameData = true;
    // The design canvas, in points, and the size in pixels a drawn stage draws it at (ShowAll); an empty
    // size draws it one point per pixel.
    brisk::Size canvas = kittest::KitStage::kDesignSize;
    brisk::Size pixels{};
    // Seeds the engine's random numbers before the stage is made.
    std::optional<std::uint32_t> seed;
};

// The one test world of the game's tests, as the game has it once it has started, in a temp dir:
// - every service reset (resetAll) at the start and the end, so nothing leaks between tests;
// - the engine's files on a fresh package folder (`package_`) and writable folder (`writable_`), the
//   file layer made on them; the tests' one GL context current (textures and programs load as in
//   play, drawn or not);
// - with `gameData`, the save clock fixed at noon of day kDay (setSeconds / setMilliseconds move it)
//   and the five static pools and both save documents ("Level", "UserProperty") loaded; after writing
//   pool or save files, reloadData() loads them again, as a new process would;
// - a fresh stage on the design canvas running one empty `scene()`, frames of a fixed 1/60 s step
//   (frames(n), runFor(seconds)) and touches in scene points through the real input router.
//
// Drawn scenes draw the canvas on an offscreen view of the tests' one GL context (so the caches'
// textures and programs stay valid): draw() returns a frame, at(frame, x, y) and atScene(frame, point)
// read a pixel, screenshot(name) saves the next frame as "<name>.png" in the tests' one shots folder
// (Shots.h) and returns its path.
//
// The kit, world, menu and flow fixtures and the headless level player are built on it. Use it as a
// member or through the fixture GameSceneTest (GameSceneTest.h):
//
//   class BallFlightTest : public testsupport::GameSceneTest {
//       testsupport::GameSceneOptions options() const override { return {/*drawn*/ true}; }
//   };
//   TEST_F(BallFlightTest, ...) { game().scene()->addChild(...); game().runFor(0.5f); ... }
class GameScene : public GameDataFolders {
public:
    static constexpr float kStep = kittest::KitStage::kStep;
    static constexpr std::int64_t kDay = 20000;
    static constexpr std::int64_t kNoon = kDay * SaveClock::kSecondsPerDay + 43200;

    explicit GameScene(GameSceneOptions options = {}) : options_(std::move(options)) {
        brisk::OffscreenRenderView::sharedForTests();
        if (options_.gameData) SaveClock::setSecondsForTesting(kNoon);
        if (options_.startHost) {
            options_.startHost();
            remakeFileLayer();  // the device code of the host
        }
        if (options_.shippedPackage) {
            brisk::Files::shared().setSearchPaths({package_.path(), std::string(PACKAGE_DIR) + "/"});
        }
        if (options_.gameData) loadData();
        if (options_.seed) brisk::Random::seed(*options_.seed);
        const brisk::Size pixels = options_.pixels.width > 0.0f ? options_.pixels : options_.canvas;
        stage_ = std::make_unique<kittest::KitStage>(options_.drawn, options_.canvas, pixels);
    }
    ~GameScene() {
        stage_.reset();
        resetAll();
    }

    const GameSceneOptions& options() const { return options_; }

    // ---- Data -------------------------------------------------------------------------------------
    // Drops the pools and documents (and the file layer, which reads the device code) and loads them
    // again from the files as they are now.
    void reloadData() {
        destroyGameData();
        remakeFileLayer();
        loadData();
    }
    static LevelData& levels() { return *LevelData::getInstance(); }
    static UserPropertyData& player() { return *UserPropertyData::getInstance(); }
    // A pool file in the package: "Data/Static/Pool/<name>.json" (read at the next reloadData()).
    void writePool(const std::string& poolName, const std::string& text) {
        package_.write("Data/Static/Pool/" + poolName + ".json", text);
    }

    static void setSeconds(std::int64_t seconds) { SaveClock::setSecondsForTesting(seconds); }
    static void setMilliseconds(std::int64_t ms) {
        SaveClock::setForTesting([ms] { return ms * SaveClock::kNanosPerMillisecond; });
    }

    // ---- Stage ------------------------------------------------------------------------------------
    kittest::KitStage& kit() { return *stage_; }
    brisk::Scene* scene() const { return stage_->scene(); }
    brisk::Stage& stage() const { return stage_->stage(); }
    bool canDraw() const { return stage_->canDraw(); }

    void frames(int count, float dt = kStep) { stage_->frames(count, dt); }
    // Whole fixed steps covering `seconds`.
    void runFor(float seconds) {
        const int count = static_cast<int>(seconds / kStep + 0.5f);
        frames(count);
    }

    void touchBegin(int id, brisk::Vec2 point) { stage_->touchBegin(id, point); }
    void touchMove(int id, brisk::Vec2 point) { stage_->touchMove(id, point); }
    void touchEnd(int id, brisk::Vec2 point) { stage_->touchEnd(id, point); }
    void touchCancel(int id, brisk::Vec2 point) { stage_->touchCancel(id, point); }
    // A touch down and up at one point within one frame.
    void touch(brisk::Vec2 point, int id = 1) {
        touchBegin(id, point);
        touchEnd(id, point);
    }
    // A touch down and up at one point with one frame between, as a quick tap.
    void tap(brisk::Vec2 point, int id = 1) {
        touchBegin(id, point);
        frames(1);
        touchEnd(id, point);
        frames(1);
    }
    // A drag in `steps` moves, one frame each.
    void drag(brisk::Vec2 from, brisk::Vec2 to, int steps = 10, int id = 1) {
        touchBegin(id, from);
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            frames(1);
            touchMove(id, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        }
        frames(1);
        touchEnd(id, to);
        frames(1);
    }
    // Where a scene point lies in the view's pixels (rows from the top).
    static brisk::Vec2 toView(brisk::Vec2 point) { return kittest::KitStage::toView(point); }

    // ---- Pictures (drawn scenes) ------------------------------------------------------------------
    // Draws one frame (dt 0) and returns it (empty when the stage does not draw).
    brisk::Image draw() { return stage_->draw(); }
    // The colour of pixel (x, y) of a frame, rows from the bottom, as scene points run.
    static std::uint32_t at(const brisk::Image& frame, int x, int y) { return kittest::KitStage::at(frame, x, y); }
    // The colour of the frame's pixel under a scene point.
    static std::uint32_t atScene(const brisk::Image& frame, brisk::Vec2 point) {
        return kittest::KitStage::atScene(frame, point);
    }
    // Saves the next frame as "<name>.png" in the shots folder; the path, or "" when it failed.
    std::string screenshot(const std::string& name) {
        const std::string path = shotPath(name);
        return stage_->saveFrame(path) ? path : std::string();
    }

private:
    static void loadData() {
        LevelListPool::getInstance();
        LevelPool::getInstance();
        LevelSPool::getInstance();
        ShopPool::getInstance();
        BallSkinPool::getInstance();
        LevelData::getInstance();
        UserPropertyData::getInstance();
    }

    GameSceneOptions options_;
    std::unique_ptr<kittest::KitStage> stage_;
};

}  // namespace testsupport
