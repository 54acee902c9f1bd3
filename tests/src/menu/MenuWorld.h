#pragma once

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <functional>
#include <thread>
#include <memory>
#include <string>

#include "core/GameIOTools.h"
#include "data/BallSkinPool.h"
#include "data/LevelData.h"
#include "data/LevelListPool.h"
#include "data/LevelPool.h"
#include "data/LevelSPool.h"
#include "data/ShopPool.h"
#include "data/UserPropertyData.h"
#include "engine/platform/Files.h"
#include "engine/platform/OffscreenRenderView.h"
#include "engine/render/FrameCatalog.h"
#include "engine/render/Image.h"
#include "engine/render/StageRenderer.h"
#include "engine/render/TextureStore.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"
#include "engine/input/InputRouter.h"
#include "tests/host/HostTestSupport.h"
#include "tests/src/support/ServiceReset.h"
#include "tests/src/support/Shots.h"
#include "tests/support/TempFolder.h"
#include "engine/host/JavaHost.h"
#include "ui/TextController.h"

namespace menutest {

inline std::string jsonText(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

// The home scene's world: the generated package as the only search path, a fresh writable folder, fresh
// pools and save documents, the interface atlases loaded (as the gameplay preload does before the first
// home scene), and a 720 x 1280 stage drawn headless through the real renderer, one point per pixel.
class MenuWorld : public ::testing::Test {
protected:
    static constexpr float kStep = 1.0f / 60.0f;
    static constexpr int kWidth = 720;
    static constexpr int kHeight = 1280;

    void SetUp() override {
        savedSearch_ = brisk::Files::shared().searchPaths();
        savedWritable_ = brisk::Files::shared().writablePath();
        brisk::Files::shared().setSearchPaths({std::string(TEST_BINARY_DIR) + "/package/"});
        brisk::Files::shared().setWritablePath(writable_.path());
        resetServices();
        view_ = sharedView();
        ASSERT_NE(view_, nullptr);
        view_->makeCurrent();
        brisk::Stage::resetShared();
        frames_ = brisk::StageRenderer::create(*view_);
        brisk::Stage& stage = brisk::Stage::shared();
        stage.setFrameSize({static_cast<float>(kWidth), static_cast<float>(kHeight)});
        stage.setDesignResolution({static_cast<float>(kWidth), static_cast<float>(kHeight)},
                                  brisk::ResolutionPolicy::ShowAll);
        stage.setFixedStep(kStep);
        GameIOTools::getInstance()->loadFrameRes("Texture/GameUI-0");
        GameIOTools::getInstance()->loadFrameRes("Texture/GameUI-1");
    }
    void TearDown() override {
        brisk::Stage::shared().setFrameRenderer(nullptr);
        brisk::Stage::resetShared();
        frames_.reset();
        resetServices();
        brisk::Files::shared().setSearchPaths(savedSearch_);
        brisk::Files::shared().setWritablePath(savedWritable_);
    }

    // Every service back to a fresh process's state (the stage included), on the engine's current files.
    static void resetServices() { testsupport::resetAll(); }

    void run(brisk::Scene* scene) {
        brisk::Stage::shared().runScene(scene);
        frames(1);
    }
    void frames(int count, float dt = kStep) {
        for (int i = 0; i < count; ++i) brisk::Stage::shared().runFrame(dt);
    }
    void seconds(float s) { frames(static_cast<int>(s / kStep + 0.5f)); }

    // Draws one frame (dt 0) and returns it; the colour at scene point (x, y) is `at(frame, x, y)`. Other
    // frames only step and visit (no GL work), which keeps long gestures quick.
    brisk::Image draw() {
        brisk::Stage::shared().setFrameRenderer(frames_.get());
        brisk::Stage::shared().runFrame(0.0f);
        brisk::Stage::shared().setFrameRenderer(nullptr);
        brisk::Image frame;
        frames_->captureFrame(frame);
        return frame;
    }
    static std::uint32_t at(const brisk::Image& frame, int x, int y) { return frame.rgbaAt(x, frame.height() - 1 - y); }
    // Writes the frame into the tests' shots folder (testsupport::saveShot) for a look by eye; the path
    // is returned.
    static std::string keep(const brisk::Image& frame, const std::string& name) {
        const std::string path = testsupport::saveShot(frame, name);
        EXPECT_FALSE(path.empty()) << name;
        return path;
    }

    void touchBegin(int id, brisk::Vec2 p) { router().handleTouchesBegin({id}, {toView(p)}); }
    void touchMove(int id, brisk::Vec2 p) { router().handleTouchesMove({id}, {toView(p)}); }
    void touchEnd(int id, brisk::Vec2 p) { router().handleTouchesEnd({id}, {toView(p)}); }
    void tap(brisk::Vec2 p) {
        touchBegin(0, p);
        frames(1);
        touchEnd(0, p);
        frames(1);
    }
    static brisk::InputRouter& router() { return brisk::Stage::shared().inputRouter(); }
    static brisk::Vec2 toView(brisk::Vec2 p) { return brisk::Stage::shared().sceneToView(p); }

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

    testsupport::TempFolder writable_;

private:
    // On the tests' one GL context: a context of its own would not see the textures and programs that
    // the caches keep from other tests of the process.
    // The tests' one GL context at the canvas size, so the caches' textures and programs stay valid.
    static brisk::OffscreenRenderView* sharedView() { return brisk::OffscreenRenderView::sharedForTests(kWidth, kHeight); }
    brisk::OffscreenRenderView* view_ = nullptr;
    std::unique_ptr<brisk::StageRenderer> frames_;
    std::vector<std::string> savedSearch_;
    std::string savedWritable_;
};

}  // namespace menutest
