/*
 * Draws quads straight into off-screen render targets and checks them by reading pixels back or by
 * drawing a target's texture into a frame. Each target is used in the same order: beginWithClear,
 * addQuads, end, and only then readPixels or texture. The last test covers requests for which no
 * target is made.
 */
#include "engine/render/RenderTarget.h"

#include "engine/base/Log.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace brisk::testing {
namespace {

class RenderTargetTest : public RenderTest {};

TEST_F(RenderTargetTest, DrawnContentRoundTripsThroughItsTexture) {
    Retained<RenderTarget> target(RenderTarget::create(16, 16));
    ASSERT_TRUE(target);
    Retained<Texture> red(makeTexture(1, 1, {rgba(255, 0, 0)}));
    Quad corner = quad(0, 0, 8, 8);
    target->beginWithClear(renderer_, {0, 0, 1, 1});
    renderer_.addQuads(0, Mat4::identity(), &corner, 1, {red.get(), nullptr, BlendFunc::premultiplied()});
    target->end(renderer_);

    Image pixels;
    ASSERT_TRUE(target->readPixels(pixels));
    // Rows from the top: the red corner is at the bottom-left.
    EXPECT_EQ(pixels.rgbaAt(2, 13), rgba(255, 0, 0));
    EXPECT_EQ(pixels.rgbaAt(12, 2), rgba(0, 0, 255));

    // Its texture drawn 1:1 into a frame at (20, 20); the target's texture has the scene upright when
    // sampled with v flipped (GL textures start at the bottom row).
    Quad shown = quad(20, 20, 16, 16);
    // Swapping top and bottom texture coordinates flips v and leaves the corner positions alone.
    std::swap(shown.topLeft.texCoord, shown.bottomLeft.texCoord);
    std::swap(shown.topRight.texCoord, shown.bottomRight.texCoord);
    Image frame = drawFrame([&](Renderer& r) {
        r.addQuads(0, Mat4::identity(), &shown, 1, {target->texture(), nullptr, BlendFunc::premultiplied()});
    });
    // The target starts at (20, 20), so these are its pixels (2, 2) and (13, 13), counted from the
    // bottom.
    EXPECT_EQ(at(frame, 22, 22), rgba(255, 0, 0));
    EXPECT_EQ(at(frame, 33, 33), rgba(0, 0, 255));
}

TEST_F(RenderTargetTest, TargetsNestAndDrawInsideAFrame) {
    Retained<RenderTarget> outer(RenderTarget::create(8, 8));
    Retained<RenderTarget> inner(RenderTarget::create(8, 8, PixelFormat::RGBA4444));
    ASSERT_TRUE(outer && inner);
    Retained<Texture> green(makeTexture(1, 1, {rgba(0, 255, 0)}));
    Quad all = quad(0, 0, 8, 8);
    Quad flipped = all;
    std::swap(flipped.topLeft.texCoord, flipped.bottomLeft.texCoord);
    std::swap(flipped.topRight.texCoord, flipped.bottomRight.texCoord);
    // Left unflipped, since a target of one flat colour looks the same either way up.
    Quad shown = quad(0, 0, 8, 8);
    // The green passes through both targets before it reaches the frame: into the inner, from its
    // texture into the outer, and from there to the screen. Each texture is sampled only after its
    // own target has ended.
    Image frame = drawFrame([&](Renderer& r) {
        outer->beginWithClear(r, {0, 0, 0, 0});
        inner->beginWithClear(r, {0, 0, 0, 0});
        r.addQuads(0, Mat4::identity(), &all, 1, {green.get(), nullptr, BlendFunc::premultiplied()});
        inner->end(r);
        r.addQuads(0, Mat4::identity(), &flipped, 1, {inner->texture(), nullptr, BlendFunc::premultiplied()});
        outer->end(r);
        r.addQuads(0, Mat4::identity(), &shown, 1, {outer->texture(), nullptr, BlendFunc::premultiplied()});
    });
    EXPECT_EQ(at(frame, 4, 4), rgba(0, 255, 0));
    // Beyond the 8-pixel-wide quad the frame keeps its background.
    EXPECT_EQ(at(frame, 12, 4), rgba(0, 0, 0));
}

TEST_F(RenderTargetTest, RefusesBadSizesAndFormats) {
    LogCapture log;
    EXPECT_EQ(RenderTarget::create(0, 10), nullptr);
    // A8 cannot be drawn into; the log has to name the format that was refused.
    EXPECT_EQ(RenderTarget::create(10, 10, PixelFormat::A8), nullptr);
    EXPECT_TRUE(log.contains("A8"));
}

}  // namespace
}  // namespace brisk::testing
