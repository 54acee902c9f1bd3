#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/GameIOTools.h"
#include "engine/host/JavaHost.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/OffscreenRenderView.h"
#include "engine/render/Image.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"
#include "tests/host/HostTestSupport.h"
#include "tests/src/support/GameSceneTest.h"
#include "tests/src/support/JsonText.h"
#include "tests/src/support/Shots.h"

namespace menutest {

// The home scene's world: the game's test world (testsupport::GameScene) on the generated package with
// no game data loaded up front (the pools and save documents load when first asked for, on the real
// clock), the interface atlases loaded (as the gameplay preload does before the first home scene), and
// the 720 x 1280 canvas drawn one point per pixel, only when a test draws: other frames only step and
// visit (no GL work), which keeps long gestures quick.
class MenuWorld : public ::testing::Test {
protected:
    static constexpr float kStep = testsupport::GameScene::kStep;

    void SetUp() override {
        testsupport::GameSceneOptions options;
        options.drawn = true;
        options.shippedPackage = true;
        options.gameData = false;
        game_ = std::make_unique<testsupport::GameScene>(std::move(options));
        ASSERT_TRUE(game_->canDraw());
        game_->kit().setDrawingEveryFrame(false);
        GameIOTools::getInstance()->loadFrameRes("Texture/GameUI-0");
        GameIOTools::getInstance()->loadFrameRes("Texture/GameUI-1");
    }
    void TearDown() override { game_.reset(); }

    testsupport::GameScene& game() { return *game_; }

    void run(brisk::Scene* scene) {
        brisk::Stage::shared().runScene(scene);
        frames(1);
    }
    void frames(int count, float dt = kStep) { game_->frames(count, dt); }
    void seconds(float s) { game_->runFor(s); }

    // Draws one frame (dt 0) and returns it; the colour at scene point (x, y) is `at(frame, x, y)`.
    brisk::Image draw() { return game_->draw(); }
    static std::uint32_t at(const brisk::Image& frame, int x, int y) { return testsupport::GameScene::at(frame, x, y); }
    // Writes the frame into the tests' shots folder for a look by eye; the path is returned.
    static std::string keep(const brisk::Image& frame, const std::string& name) {
        const std::string path = testsupport::saveShot(frame, name);
        EXPECT_FALSE(path.empty()) << name;
        return path;
    }

    void touchBegin(int id, brisk::Vec2 p) { game_->touchBegin(id, p); }
    void touchMove(int id, brisk::Vec2 p) { game_->touchMove(id, p); }
    void touchEnd(int id, brisk::Vec2 p) { game_->touchEnd(id, p); }
    void tap(brisk::Vec2 p) { game_->tap(p, 0); }
    static brisk::InputRouter& router() { return brisk::Stage::shared().inputRouter(); }

    // The JVM with the stand-in host, for the tests that read the host's call log; its network (and so
    // its rewarded videos) is switched on.
    static void startHost() {
        brisk::hosttest::startTestHost();
        hostSet("network", "true");
        hostSet("video.ready", "true");
        hostSet("video.reward", "true");
    }
    // While it lives no rewarded video is ready: none without the host, and none from a host an earlier
    // test of the process started, which gets its videos back afterwards.
    struct NoVideoReady {
        NoVideoReady() : hosted(brisk::JavaHost::isRunning()) {
            if (hosted) hostSet("video.ready", "false");
        }
        ~NoVideoReady() {
            if (hosted) hostSet("video.ready", "true");
        }
        const bool hosted;
    };
    static void hostSet(const std::string& key, const std::string& value) { brisk::hosttest::hostSet(key, value); }
    // Runs frames until `done` holds (at most ten seconds of wall time, as videos play in real time).
    bool framesUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    static std::size_t callCount(const std::string& className, const std::string& method) {
        return brisk::hosttest::callsOf(className, method).size();
    }

private:
    std::unique_ptr<testsupport::GameScene> game_;
};

}  // namespace menutest
