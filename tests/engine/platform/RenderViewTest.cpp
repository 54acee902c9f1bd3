/*
 * Creates render views without a window, draws into them and reads pixels back to prove that size,
 * buffers and context work. The first test clears a frame through GL directly, while the second
 * sends a texture through the whole path of stage, scene and sprite. GL calls act on the current
 * context, so a view has to exist before a texture is made or a pixel is read. The stage is shared
 * by the process, so the test that uses it resets it before and after.
 */
#include "engine/platform/RenderView.h"

#include <gtest/gtest.h>

#include "engine/platform/OffscreenRenderView.h"
#include "engine/render/GL.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Sprite.h"
#include "engine/render/StageRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"

namespace brisk {
namespace {

TEST(RenderViewTest, HeadlessViewHasTheAskedSizeAndStencil) {
    RenderViewOptions options;
    options.headless = true;
    options.width = 48;
    options.height = 24;
    std::unique_ptr<RenderView> view = createRenderView(options);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isHeadless());
    EXPECT_EQ(view->frameSize(), Size(48, 24));
    GLint stencil = 0, depth = 0;
    // These queries need a current context, so they also show that createRenderView leaves the new
    // view's context current.
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    EXPECT_EQ(stencil, 8);
    EXPECT_GE(depth, 24);

    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    view->swapBuffers();
    Image frame;
    ASSERT_TRUE(readFramebuffer(0, 48, 24, frame));
    // The corner farthest from the origin shows that the clear reached the full 48x24 frame.
    // Opaque green packs as 0x00ff00ff, with red in the top byte and alpha in the lowest.
    EXPECT_EQ(frame.rgbaAt(47, 23), 0x00ff00ffu);
    EXPECT_TRUE(view->pollEvents());
    view.reset();
    ASSERT_NE(OffscreenRenderView::sharedForTests(), nullptr);
}

// A texture made on the test view draws on a test view of another size: both share one context.
TEST(RenderViewTest, TestViewsOfOtherSizesShareTheTestContext) {
    ASSERT_NE(OffscreenRenderView::sharedForTests(), nullptr);
    const std::uint32_t blue = 0x0000ffffu;
    Image picture;
    ASSERT_TRUE(picture.setPixels(2, 2, PixelFormat::RGBA8888, {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255}, true));
    Retained<Texture> texture(Texture::createFromImage(picture));
    ASSERT_TRUE(texture);

    OffscreenRenderView* tall = OffscreenRenderView::sharedForTests(40, 72);
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ(tall->frameSize(), Size(40, 72));
    // Asking again for the same size must return the same view, and a zero width gives null.
    EXPECT_EQ(OffscreenRenderView::sharedForTests(40, 72), tall);
    EXPECT_EQ(OffscreenRenderView::sharedForTests(0, 72), nullptr);
    {
        std::unique_ptr<StageRenderer> frames = StageRenderer::create(*tall);
        ASSERT_NE(frames, nullptr);
        Stage::resetShared();
        Stage& stage = Stage::shared();
        stage.setFrameSize(tall->frameSize());
        // The design size equals the frame size, so one scene unit is one pixel and the sprite's
        // position can be used as a pixel position.
        stage.setDesignResolution({40, 72}, ResolutionPolicy::ShowAll);
        stage.setFrameRenderer(frames.get());
        Scene* scene = Scene::create();
        Sprite* sprite = Sprite::createWithTexture(texture.get());
        sprite->setScale(8.0f);
        sprite->setPosition({20, 60});
        scene->addChild(sprite);
        stage.runScene(scene);
        stage.runFrame(0.0f);
        Image frame;
        ASSERT_TRUE(frames->captureFrame(frame));
        EXPECT_EQ(frame.width(), 40);
        EXPECT_EQ(frame.height(), 72);
        // Scene y grows upward while image rows count down from the top, so y 60 in a frame 72
        // high is row 12.
        EXPECT_EQ(frame.rgbaAt(20, 72 - 60), blue);  // rows from the top
        // The stage holds a raw pointer to the renderer, which dies with this block, so it is
        // detached first.
        stage.setFrameRenderer(nullptr);
        Stage::resetShared();
    }
    EXPECT_EQ(OffscreenRenderView::sharedForTests()->frameSize(), Size(256, 256));
}

TEST(RenderViewTest, BadSizeGivesNull) {
    RenderViewOptions options;
    options.width = 0;
    EXPECT_EQ(createRenderView(options), nullptr);
    ASSERT_NE(OffscreenRenderView::sharedForTests(), nullptr);
}

}  // namespace
}  // namespace brisk
