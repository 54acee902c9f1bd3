/*
 * Runs whole stage frames through the GL renderer and checks the pixels that come out, either from
 * a saved screenshot or from captureFrame(). The fixture links the shared offscreen view, a new
 * StageRenderer and a freshly reset stage; a test then gives the stage a scene and calls
 * runFrame(). Captured images have their rows from the top while scene points count y upwards, so
 * positions are converted before they are compared.
 */
#include "engine/render/StageRenderer.h"

#include "engine/render/ColorLayer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/TempFolder.h"

namespace brisk::testing {
namespace {

// The stage drawing through the GL renderer on the 256 x 256 test view, design 128 x 128 (2 pixels a point).
class StageRendererTest : public ::testing::Test {
protected:
    // The stage is reset before it is set up, so no scene or size from an earlier test carries
    // over.
    void SetUp() override {
        view_ = OffscreenRenderView::sharedForTests();
        ASSERT_NE(view_, nullptr);
        frames_ = StageRenderer::create(*view_);
        ASSERT_NE(frames_, nullptr);
        Stage::resetShared();
        Stage& stage = Stage::shared();
        stage.setFrameSize(view_->frameSize());
        stage.setDesignResolution({128, 128}, ResolutionPolicy::ShowAll);
        stage.setFrameRenderer(frames_.get());
    }
    void TearDown() override {
        // The stage was given a plain pointer to the renderer that `frames_` owns, so it must let
        // go of it before the fixture is destroyed.
        Stage::shared().setFrameRenderer(nullptr);
        Stage::resetShared();
    }
    OffscreenRenderView* view_ = nullptr;
    std::unique_ptr<StageRenderer> frames_;
};

TEST_F(StageRendererTest, StageFramesDrawScenesAndScreenshotsCaptureThem) {
    EXPECT_EQ(Renderer::current(), &frames_->renderer());
    Scene* scene = Scene::create();
    ColorLayer* corner = ColorLayer::create(Rgba8(255, 0, 0, 255), 32, 32);
    ColorLayer* top = ColorLayer::create(Rgba8(0, 0, 255, 255), 16, 16);
    top->setPosition(112, 112);
    // Both `top` and `under` cover pixel (240, 10), which is scene point (120, 122). Blue there
    // shows that global z outranks the order of adding.
    top->setGlobalZOrder(1);
    ColorLayer* under = ColorLayer::create(Rgba8(0, 255, 0, 255), 32, 32);
    under->setPosition(100, 100);
    scene->addChild(corner);
    scene->addChild(top);
    scene->addChild(under);  // added later, but global z puts it under `top`
    Stage::shared().runScene(scene);

    testsupport::TempFolder folder;
    bool done = false;
    // The request only takes effect during the next runFrame(), which also calls the callback.
    // `done` and `folder` are captured by reference and so must live until then.
    frames_->requestScreenshot(folder.file("frame.png"), false, [&](bool saved, const std::string& path) {
        done = saved && path == folder.file("frame.png");
    });
    Stage::shared().runFrame();
    EXPECT_TRUE(done);
    EXPECT_GE(frames_->renderer().stats().drawCalls, 1u);

    Image shot;
    ASSERT_TRUE(shot.loadFile(folder.file("frame.png")));
    ASSERT_EQ(shot.width(), 256);
    // Rows from the top; scene point (x, y) covers pixels (2x, 255 - 2y).
    EXPECT_EQ(hex(shot.rgbaAt(10, 250)), hex(rgba(255, 0, 0)));
    // Pixel 70 is scene x 35, just past the 32-point red corner, so the clear colour shows.
    EXPECT_EQ(hex(shot.rgbaAt(70, 250)), hex(rgba(0, 0, 0)));
    EXPECT_EQ(hex(shot.rgbaAt(240, 10)), hex(rgba(0, 0, 255)));
    // Pixel (210, 40) is scene point (105, 107): inside `under`, which starts at 100, but short of
    // `top`, which starts at 112.
    EXPECT_EQ(hex(shot.rgbaAt(210, 40)), hex(rgba(0, 255, 0)));

    Image again;
    ASSERT_TRUE(frames_->captureFrame(again));
    EXPECT_EQ(again.rgbaAt(10, 250), shot.rgbaAt(10, 250));
}

TEST_F(StageRendererTest, LetterboxBarsStayClear) {
    // ShowAll takes the smaller of 256 / 64 = 4 and 256 / 128 = 2, so the design is 128 pixels
    // wide and leaves a bar of (256 - 128) / 2 = 64 on either side.
    Stage::shared().setDesignResolution({64, 128}, ResolutionPolicy::ShowAll);
    Scene* scene = Scene::create();
    scene->addChild(ColorLayer::create(Rgba8(255, 255, 255, 255), 64, 128));
    Stage::shared().runScene(scene);
    Stage::shared().runFrame();
    Image frame;
    ASSERT_TRUE(frames_->captureFrame(frame));
    // 64 x 128 points at 2 pixels a point fill x 64..191.
    EXPECT_EQ(hex(frame.rgbaAt(30, 128)), hex(rgba(0, 0, 0)));
    EXPECT_EQ(hex(frame.rgbaAt(70, 128)), hex(rgba(255, 255, 255)));
    EXPECT_EQ(hex(frame.rgbaAt(220, 128)), hex(rgba(0, 0, 0)));
}

TEST_F(StageRendererTest, StatsOverlayShowsOnDemand) {
    Stage::shared().runScene(Scene::create());
    Stage::shared().runFrame();
    // An empty scene needs no draw call, so any call counted later comes from the overlay.
    EXPECT_EQ(frames_->renderer().stats().drawCalls, 0u);
    EXPECT_FALSE(frames_->showStatsOverlay("/nonexistent/font.ttf"));
    ASSERT_TRUE(frames_->showStatsOverlay("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    Stage::shared().runFrame();
    EXPECT_GE(frames_->renderer().stats().drawCalls, 1u);
    Image frame;
    ASSERT_TRUE(frames_->captureFrame(frame));
    int ink = 0;
    // Rows count from the top, so 230..255 are the lowest 26. The shift drops alpha, which keeps
    // opaque black from counting as ink.
    for (int y = 230; y < 256; ++y) {
        for (int x = 0; x < 128; ++x) ink += (frame.rgbaAt(x, y) >> 8) != 0 ? 1 : 0;
    }
    EXPECT_GT(ink, 20) << "the figures are drawn at the lower-left";
    // This call takes the overlay away again, and the next frame is back to no draw calls.
    ASSERT_TRUE(frames_->showStatsOverlay(""));
    Stage::shared().runFrame();
    EXPECT_EQ(frames_->renderer().stats().drawCalls, 0u);
}

}  // namespace
}  // namespace brisk::testing
