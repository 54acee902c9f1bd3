/*
 * Checks when a layer with zero alpha may be left out of the frame. The renderer's vertex count
 * tells whether the layer was queued and a pixel tells what its blend did, while the second test
 * uses such a layer as a stencil mask, where its shape matters and its colour does not.
 */
#include "engine/render/ColorLayer.h"

#include <string>

#include "engine/render/StencilClipNode.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace brisk::testing {
namespace {

constexpr std::uint32_t RED = rgba(255, 0, 0), K = rgba(0, 0, 0);

class ColorLayerTest : public RenderTest {};

// A faded-out green layer over a red one: it queues nothing where its blend would leave the red as it
// is, and still draws where the blend changes the pixels regardless of its alpha.
TEST_F(ColorLayerTest, FullyFadedLayerQueuesNothingUnlessItsBlendStillChangesThePixels) {
    struct Case {
        const char* name;
        BlendFunc blend;
        bool drawn;
        std::uint32_t result;
    };
    // With alpha 0 the green adds nothing under the first three blends. With blending off its
    // zeros overwrite the red, and multiply scales the red by zero, so both must still draw.
    const Case cases[] = {
        {"premultiplied", BlendFunc::premultiplied(), false, RED},
        {"straight alpha", BlendFunc::straightAlpha(), false, RED},
        {"additive", BlendFunc::additive(), false, RED},
        {"blending off", BlendFunc::disabled(), true, rgba(0, 0, 0, 0)},
        {"multiply", {GL_DST_COLOR, GL_ZERO}, true, K},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Retained<ColorLayer> red(ColorLayer::create(Rgba8(255, 0, 0, 255), kFrame, kFrame));
        Retained<ColorLayer> faded(ColorLayer::create(Rgba8(0, 255, 0, 0), kFrame, kFrame));
        faded->setBlendFunc(c.blend);
        Image frame = drawFrame([&](Renderer& r) {
            red->visit(&r, Mat4::identity(), 0);
            faded->visit(&r, Mat4::identity(), 0);
        });
        // Each layer takes four vertices. The pixel is red whether an invisible layer was skipped
        // or drawn, so only this count proves the skip.
        EXPECT_EQ(renderer_.stats().vertices, c.drawn ? 8u : 4u);
        EXPECT_EQ(hex(at(frame, 10, 10)), hex(c.result));
    }
}

TEST_F(ColorLayerTest, FullyFadedLayerStillShapesAStencilMask) {
    // If the zero-alpha skip also applied here, the mask would stay empty and the red child would
    // vanish at (4, 4).
    Retained<StencilClipNode> clip(StencilClipNode::create(ColorLayer::create(Rgba8(0, 0, 0, 0), 8, 8)));
    clip->addChild(ColorLayer::create(Rgba8(255, 0, 0, 255), kFrame, kFrame));
    Image frame = drawFrame([&](Renderer& r) { clip->visit(&r, Mat4::identity(), 0); });
    EXPECT_EQ(hex(at(frame, 4, 4)), hex(RED));
    EXPECT_EQ(hex(at(frame, 20, 20)), hex(K));
}

}  // namespace
}  // namespace brisk::testing
