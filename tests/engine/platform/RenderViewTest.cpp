#include "engine/platform/RenderView.h"

#include <gtest/gtest.h>

#include "engine/platform/OffscreenRenderView.h"
#include "engine/render/GL.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTarget.h"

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
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    EXPECT_EQ(stencil, 8);
    EXPECT_GE(depth, 24);

    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    view->swapBuffers();
    Image frame;
    ASSERT_TRUE(readFramebuffer(0, 48, 24, frame));
    EXPECT_EQ(frame.rgbaAt(47, 23), 0x00ff00ffu);
    EXPECT_TRUE(view->pollEvents());
    view.reset();
    ASSERT_NE(OffscreenRenderView::sharedForTests(), nullptr);
}

TEST(RenderViewTest, BadSizeGivesNull) {
    RenderViewOptions options;
    options.width = 0;
    EXPECT_EQ(createRenderView(options), nullptr);
    ASSERT_NE(OffscreenRenderView::sharedForTests(), nullptr);
}

}  // namespace
}  // namespace brisk
