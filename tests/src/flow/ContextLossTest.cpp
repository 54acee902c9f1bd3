// A lost GL context (a phone drops it while the game is in the background): the view's context is
// replaced and the next frame looks as the last one did, with no GL error, for a level in play (its
// camera effect draws the world into a texture), for the home menu (its animated water background) and
// for the pages over a level, whose blurred snapshot of the world was drawn once when they opened, on
// the offscreen view and on a window view (SDL's offscreen video driver).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/GameIOTools.h"
#include "engine/render/RenderCanvas.h"
#include "engine/platform/WindowRenderView.h"
#include "engine/render/StageRenderer.h"
#include "flow/GamePlayPause.h"
#include "menu/GameMenuScene.h"
#include "tests/src/flow/FlowSceneRoot.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using flowtest::FlowSceneRoot;

class ContextLossTest : public FlowSceneRoot, public ::testing::WithParamInterface<bool> {
protected:
    bool drawn() const override { return true; }
    bool onWindow() const { return GetParam(); }

    void SetUp() override {
        FlowSceneRoot::SetUp();
        if (!game().canDraw()) GTEST_SKIP() << "no GL context";
        if (!onWindow()) return;
#if defined(__SANITIZE_ADDRESS__)
        // SDL's offscreen driver keeps a block from a GL library it unloads again (see the window view's tests).
        __lsan_disable();
#endif
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window_ = brisk::WindowRenderView::create("context loss", 720, 1280);
        if (window_ == nullptr) GTEST_SKIP() << "no SDL offscreen video driver with GL here";
        windowFrames_ = brisk::StageRenderer::create(*window_);
        ASSERT_NE(windowFrames_, nullptr);
        // The scene is made and first drawn on the test view's context, the window's only later.
        brisk::OffscreenRenderView::sharedForTests();
    }
    void TearDown() override {
        if (window_ != nullptr) {
            if (testFrames_ != nullptr) brisk::Stage::shared().setFrameRenderer(testFrames_);
            windowFrames_.reset();
            window_.reset();
            brisk::OffscreenRenderView::sharedForTests();
        }
#if defined(__SANITIZE_ADDRESS__)
        if (onWindow()) __lsan_enable();
#endif
        FlowSceneRoot::TearDown();
    }

    // The scene from now on draws on the window (another context, which every GL object follows).
    void moveToWindow() {
        testFrames_ = brisk::Stage::shared().frameRenderer();
        brisk::Stage::shared().setFrameRenderer(windowFrames_.get());
    }

    // Draws a frame and saves it (taken before the frame is presented, as a window's back buffer is
    // undefined afterwards); the saved picture is returned, empty when it was not taken.
    brisk::Image draw(const std::string& file = "") {
        auto* frames = dynamic_cast<brisk::StageRenderer*>(brisk::Stage::shared().frameRenderer());
        EXPECT_NE(frames, nullptr);
        const std::string path = shots() + (file.empty() ? std::string("context-scratch") : file) + ".png";
        std::filesystem::remove(path);  // a picture of an earlier run is never read for this one
        bool saved = false;
        if (frames != nullptr) frames->requestScreenshot(path, false, [&saved](bool ok, const std::string&) { saved = ok; });
        brisk::Stage::shared().runFrame(0.0f);
        brisk::Image frame;
        EXPECT_TRUE(saved && frame.loadFile(path)) << path;
        return frame;
    }
    // Runs frames without drawing them.
    void runUndrawn(float seconds) {
        brisk::FrameRenderer* frames = brisk::Stage::shared().frameRenderer();
        brisk::Stage::shared().setFrameRenderer(nullptr);
        settle(seconds);
        brisk::Stage::shared().setFrameRenderer(frames);
    }
    bool replaceContext() {
        if (testFrames_ != nullptr) return window_->recreateContext();
        brisk::OffscreenRenderView* view = brisk::OffscreenRenderView::sharedForTests(720, 1280);
        return view != nullptr && view->recreateContext();
    }
    std::string name(const std::string& scene) const { return scene + (onWindow() ? "-window" : "-offscreen"); }

    static int differing(const brisk::Image& a, const brisk::Image& b) {
        if (a.width() != b.width() || a.height() != b.height()) return a.width() * a.height();
        int count = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.rgbaAt(x, y) != b.rgbaAt(x, y)) ++count;
        return count;
    }
    // Draws the scene on the test view, where its objects were made; on a window view, draws it there
    // too (every object followed the window's context); replaces the context and draws again. Every
    // picture is the first one, pixel for pixel, and no GL error is left. All are kept to look at.
    void expectSameAfterReplacing(const std::string& scene) {
        const brisk::Image reference = draw(name(scene) + "-reference");
        ASSERT_GT(reference.width(), 0);
        if (onWindow()) {
            moveToWindow();
            const brisk::Image moved = draw(name(scene) + "-before");
            EXPECT_EQ(differing(reference, moved), 0) << scene << ": pixels that changed on the window's context";
        }
        ASSERT_TRUE(replaceContext());
        const brisk::Image after = draw(name(scene) + "-after");
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(differing(reference, after), 0)
            << scene << ": pixels that changed with the new context, of " << reference.width() * reference.height();
    }
    static std::string shots() {
        const std::string folder = std::string(TEST_BINARY_DIR) + "/screenshots/";
        std::filesystem::create_directories(folder);
        return folder;
    }

    std::unique_ptr<brisk::WindowRenderView> window_;
    std::unique_ptr<brisk::StageRenderer> windowFrames_;
    brisk::FrameRenderer* testFrames_ = nullptr;
};

TEST_P(ContextLossTest, ALevelInPlayLooksTheSameInANewContext) {
    returningPlayer();
    ASSERT_NE(openLevel(normalLevel(1001)), nullptr);
    // The camera steps towards the ball every frame, time passing or not; it has come to rest when two
    // frames drawn in a row are the same.
    runUndrawn(10.0f);
    ASSERT_EQ(differing(draw("context-level-rest-a"), draw("context-level-rest-b")), 0) << "the camera is at rest";
    expectSameAfterReplacing("context-level");
}

TEST_P(ContextLossTest, TheHomeMenuLooksTheSameInANewContext) {
    GameIOTools::getInstance()->loadFrameRes("Texture/GameUI-0");
    GameIOTools::getInstance()->loadFrameRes("Texture/GameUI-1");
    GameMenuScene* menu = GameMenuScene::create();
    ASSERT_NE(menu, nullptr);
    brisk::Stage::shared().replaceScene(menu);
    settle(1.0f);
    draw();
    expectSameAfterReplacing("context-menu");
}

// The pause page opened by its button: the blurred world under it was drawn in the frames after the
// tap and never again.
TEST_P(ContextLossTest, ThePausePageLooksTheSameInANewContext) {
    GamePlayScene* scene = playFirstLevel();
    ASSERT_NE(scene, nullptr);
    tap({672, 1232});
    settle(1.0f);  // the page slides in and the mask's blur passes end
    ASSERT_NE(pageIn<GamePlayPause>(scene), nullptr);
    draw();
    expectSameAfterReplacing("context-pause");
}

// The level-start page over the blurred world; then its start, which draws the page once into a
// snapshot that is shown while the level starts.
TEST_P(ContextLossTest, TheLevelStartPageAndItsSnapshotLookTheSameInANewContext) {
    returningPlayer();
    GamePlayScene* scene = openLevel(normalLevel(1001), false);
    ASSERT_NE(scene, nullptr);
    settle(1.0f);
    GamePlayResult* page = pageIn<GamePlayResult>(scene);
    ASSERT_NE(page, nullptr);
    draw();
    expectSameAfterReplacing("context-level-start");

    page->prepareStart();
    brisk::Image snapshot;
    ASSERT_TRUE(GamePlayResult::_catch_self_render->readPixels(snapshot));
    ASSERT_TRUE(replaceContext());
    brisk::Image kept;
    ASSERT_TRUE(GamePlayResult::_catch_self_render->readPixels(kept));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(differing(snapshot, kept), 0) << "the start's snapshot of the page";
}

INSTANTIATE_TEST_SUITE_P(Views, ContextLossTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& view) { return view.param ? "Window" : "Offscreen"; });

}  // namespace
