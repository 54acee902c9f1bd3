#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "data/BallSkinPool.h"
#include "data/LevelData.h"
#include "data/LevelListPool.h"
#include "data/LevelPool.h"
#include "data/LevelSPool.h"
#include "data/SaveClock.h"
#include "data/ShopPool.h"
#include "data/UserPropertyData.h"
#include "engine/base/Counted.h"
#include "engine/platform/Files.h"
#include "engine/render/Image.h"
#include "tests/host/HostTestSupport.h"
#include "tests/src/support/GameDataRoot.h"
#include "tests/src/support/KitStage.h"
#include "tests/src/support/ServiceReset.h"
#include "tests/src/support/Shots.h"

namespace testsupport {

// What a gameplay scene needs besides its own files.
struct GameSceneOptions {
    // Frames go through the real GL renderer on the offscreen test context: draw(), atScene() and
    // screenshot() read them. Off, frames still run (schedules, actions, touches) but draw nothing.
    bool drawn = false;
    // The embedded JVM with the stand-in host (started once per process, see tests/host); the calling
    // thread is the frame thread. Off, every host call answers its fallback.
    bool javaHost = false;
    // The generated game package (build/<preset>/package) is searched after the test's own package
    // folder, so real levels, pools, sheets and fonts load; files the test writes still win.
    bool shippedPackage = false;
};

// The world of a gameplay scene, as the game has it once it has started, in a temp dir:
// - every service reset (resetAll) at the start and the end, so nothing leaks between tests;
// - the engine's files on a fresh package folder (`package_`) and writable folder (`writable_`), the
//   file layer made on them;
// - the save clock fixed at noon of day kDay (setSeconds / setMilliseconds move it);
// - the five static pools and both save documents ("Level", "UserProperty") loaded; after writing pool
//   or save files, reloadData() loads them again, as a new process would;
// - the 720 x 1280 design canvas on a fresh stage running one empty `scene()`, frames of a fixed 1/60 s
//   step (frames(n), runFor(seconds)) and touches in scene points through the real input router.
//
// Drawn scenes draw the design canvas one point per pixel on a 720 x 1280 offscreen view (on the one GL
// context of the tests, so the caches' textures and programs stay valid): atScene(frame, point) reads a
// pixel by scene point, screenshot(name) saves the next frame as "<name>.png" in the screenshot folder
// ($GAME_SCENE_SHOTS, else "screenshots/" under the test's working folder, the build tree) and returns
// its path.
//
// Use it as a member or through the fixture GameSceneTest:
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

    explicit GameScene(GameSceneOptions options = {}) : options_(options) {
        SaveClock::setSecondsForTesting(kNoon);
        if (options_.javaHost) {
            brisk::hosttest::startTestHost();
            remakeFileLayer();  // the device code of the host
        }
        if (options_.shippedPackage) {
            brisk::Files::shared().setSearchPaths({package_.path(), std::string(PACKAGE_DIR) + "/"});
        }
        loadData();
        stage_ = std::make_unique<kittest::KitStage>(options_.drawn, kittest::KitStage::kDesignSize);
    }
    ~GameScene() {
        stage_.reset();
        resetAll();
        SaveClock::setForTesting(nullptr);
    }

    const GameSceneOptions& options() const { return options_; }

    // ---- Data -------------------------------------------------------------------------------------
    // Drops the pools and documents (and the file layer, which reads the device code) and loads them
    // again from the files as they are now.
    void reloadData() {
        LevelData::destroyInstance();
        UserPropertyData::destroyInstance();
        BallSkinPool::destroyInstance();
        ShopPool::destroyInstance();
        LevelSPool::destroyInstance();
        LevelPool::destroyInstance();
        LevelListPool::destroyInstance();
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

    // ---- Pictures (drawn scenes) ------------------------------------------------------------------
    // Draws one frame (dt 0) and returns it.
    brisk::Image draw() { return stage_->draw(); }
    static std::uint32_t atScene(const brisk::Image& frame, brisk::Vec2 point) {
        return kittest::KitStage::atScene(frame, point);
    }
    // Saves the next frame as "<name>.png" in the screenshot folder; the path, or "" when it failed.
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

// The fixture form: a GameScene per test, with the options the subclass asks for.
class GameSceneTest : public ::testing::Test {
protected:
    virtual GameSceneOptions options() const { return {}; }
    void SetUp() override { game_ = std::make_unique<GameScene>(options()); }
    void TearDown() override { game_.reset(); }

    GameScene& game() { return *game_; }

private:
    std::unique_ptr<GameScene> game_;
};

}  // namespace testsupport
