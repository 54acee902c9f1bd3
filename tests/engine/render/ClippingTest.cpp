/*
 * Renders small node trees through drawFrame and reads single pixels back to check where colour
 * gets through. The clip tests put a red layer under a rectangle or stencil clip, so red marks a
 * pixel the clip passed and black one it cut. A tree is built first and then visited from its root
 * with an identity transform, the root held in a Retained and the children handed over as plain
 * pointers. The last test has no clip and checks blending and shape geometry instead.
 */
#include "engine/render/ColorLayer.h"
#include "engine/render/RectClipNode.h"
#include "engine/render/ShapeNode.h"
#include "engine/render/Sprite.h"
#include "engine/render/StencilClipNode.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace brisk::testing {
namespace {

constexpr std::uint32_t K = rgba(0, 0, 0), RED = rgba(255, 0, 0);

class ClippingTest : public RenderTest {
protected:
    // A red layer over the whole frame.
    static ColorLayer* fullRed() { return ColorLayer::create(Rgba8(255, 0, 0, 255), kFrame, kFrame); }
};

TEST_F(ClippingTest, RectClipCutsItsChildrenInItsOwnSpace) {
    Retained<RectClipNode> clip(RectClipNode::create(Rect(0, 0, 10, 6)));
    clip->setPosition(20, 30);
    ColorLayer* layer = fullRed();
    // Cancels the clip's own offset (20 - 20 = 0, 30 - 30 = 0), so the layer covers the whole
    // frame and a black pixel can only come from the clip.
    layer->setPosition(-20, -30);
    clip->addChild(layer);
    Image frame = drawFrame([&](Renderer& r) { clip->visit(&r, Mat4::identity(), 0); });
    // The 10 x 6 rectangle moved to (20, 30) covers columns 20 to 29 and rows 30 to 35. The two
    // red probes are opposite corners of it, the four black ones lie just past each side.
    EXPECT_EQ(at(frame, 20, 30), RED);
    EXPECT_EQ(at(frame, 29, 35), RED);
    EXPECT_EQ(at(frame, 19, 30), K);
    EXPECT_EQ(at(frame, 30, 30), K);
    EXPECT_EQ(at(frame, 25, 36), K);
    EXPECT_EQ(at(frame, 25, 29), K);
}

TEST_F(ClippingTest, NestedRectClipsIntersect) {
    Retained<RectClipNode> outer(RectClipNode::create(Rect(0, 0, 20, 20)));
    RectClipNode* inner = RectClipNode::create(Rect(10, 10, 20, 20));
    outer->addChild(inner);
    inner->addChild(fullRed());
    Image frame = drawFrame([&](Renderer& r) { outer->visit(&r, Mat4::identity(), 0); });
    // The outer clip spans 0 to 19 and the inner one 10 to 29 on both axes, which leaves 10 to 19.
    // Pixel 25 is inside the inner clip alone and would turn red if that clip replaced the outer
    // one.
    EXPECT_EQ(at(frame, 15, 15), RED);
    EXPECT_EQ(at(frame, 5, 5), K);
    EXPECT_EQ(at(frame, 25, 25), K);
    outer->setClippingEnabled(false);
    inner->setClippingEnabled(false);
    Image open = drawFrame([&](Renderer& r) { outer->visit(&r, Mat4::identity(), 0); });
    EXPECT_EQ(at(open, 40, 40), RED);
}

TEST_F(ClippingTest, StencilShapeClipsAndInverts) {
    for (bool inverted : {false, true}) {
        SCOPED_TRACE(inverted);
        ShapeNode* circle = ShapeNode::create();
        circle->drawSolidCircle({32, 32}, 10, 64, RgbaF(1, 1, 1, 1));
        Retained<StencilClipNode> clip(StencilClipNode::create(circle));
        clip->setInverted(inverted);
        clip->addChild(fullRed());
        Image frame = drawFrame([&](Renderer& r) { clip->visit(&r, Mat4::identity(), 0); });
        // Distances from the centre decide: 39 is 7 away and inside the radius of 10, 44 is 12
        // away and outside. Inverting swaps all four results.
        EXPECT_EQ(at(frame, 32, 32), inverted ? K : RED);
        EXPECT_EQ(at(frame, 39, 32), inverted ? K : RED);
        EXPECT_EQ(at(frame, 44, 32), inverted ? RED : K);
        EXPECT_EQ(at(frame, 2, 2), inverted ? RED : K);
    }
}

TEST_F(ClippingTest, StencilSpriteHonoursTheAlphaThreshold) {
    // Left half opaque, right half 25% alpha.
    Retained<Texture> mask(makeTexture(2, 1, {rgba(255, 255, 255, 255), rgba(64, 64, 64, 64)}));
    // Smoothing would mix the two alphas around the middle and shift the place where the threshold
    // cuts.
    mask->setSmooth(false);
    struct Case {
        float threshold;
        std::uint32_t left, right;
    };
    // The right half's alpha is 64 / 255, about 0.25: it fails 0.5 and passes 0.1. At 1.0 it must
    // pass too, so that value does not act as the strictest threshold.
    for (const Case& c : {Case{0.5f, RED, K}, Case{0.1f, RED, RED}, Case{1.0f, RED, RED}}) {
        SCOPED_TRACE(c.threshold);
        Sprite* stencil = Sprite::createWithTexture(mask.get());
        // Anchored at its corner and scaled by 16, the 2 x 1 mask covers 32 x 16 pixels: column 8
        // falls in the left texel, 24 in the right one and 40 beside the mask.
        stencil->setAnchorPoint({0, 0});
        stencil->setScale(16);
        Retained<StencilClipNode> clip(StencilClipNode::create(stencil));
        clip->setAlphaThreshold(c.threshold);
        clip->addChild(fullRed());
        Image frame = drawFrame([&](Renderer& r) { clip->visit(&r, Mat4::identity(), 0); });
        EXPECT_EQ(hex(at(frame, 8, 8)), hex(c.left));
        EXPECT_EQ(hex(at(frame, 24, 8)), hex(c.right));
        EXPECT_EQ(hex(at(frame, 40, 8)), hex(K));
    }
}

TEST_F(ClippingTest, StencilClipsNest) {
    ShapeNode* left = ShapeNode::create();
    left->drawSolidRect({0, 0}, {32, 64}, RgbaF(1, 1, 1, 1));
    ShapeNode* bottom = ShapeNode::create();
    bottom->drawSolidRect({0, 0}, {64, 32}, RgbaF(1, 1, 1, 1));
    Retained<StencilClipNode> outer(StencilClipNode::create(left));
    StencilClipNode* inner = StencilClipNode::create(bottom);
    outer->addChild(inner);
    inner->addChild(fullRed());
    Image frame = drawFrame([&](Renderer& r) { outer->visit(&r, Mat4::identity(), 0); });
    // The outer mask keeps the columns below 32, the inner one the rows below 32. Only (10, 10) is
    // in both; each of the other two probes satisfies a single mask.
    EXPECT_EQ(at(frame, 10, 10), RED);
    EXPECT_EQ(at(frame, 40, 10), K);
    EXPECT_EQ(at(frame, 10, 40), K);
}

TEST_F(ClippingTest, ShapesAndLayersDrawWhereTheySay) {
    Retained<Node> root(Node::create());
    ColorLayer* grey = ColorLayer::create(Rgba8(100, 100, 100, 255), 8, 8);
    grey->setPosition(40, 40);
    ColorLayer* flash = ColorLayer::create(Rgba8(100, 0, 50, 255), 4, 4);
    flash->setPosition(40, 40);
    flash->setBlendFunc(BlendFunc::additive());
    ShapeNode* shapes = ShapeNode::create();
    shapes->drawSegment({0, 2}, {20, 2}, 2, RgbaF(0, 1, 0, 1));
    shapes->drawPolygon({{0, 10}, {10, 10}, {10, 20}, {0, 20}}, RgbaF(0, 0, 1, 1), 2, RgbaF(1, 1, 0, 1));
    shapes->drawPoint({30, 30}, 2, RgbaF(1, 1, 1, 1));
    root->addChild(grey);
    root->addChild(flash);
    root->addChild(shapes);
    Image frame = drawFrame([&](Renderer& r) { root->visit(&r, Mat4::identity(), 0); });
    // Additive blending sums the channels where the two layers overlap: 100 + 100, 100 + 0 and 100
    // + 50. Pixel (46, 46) is past the 4 x 4 flash but still on the 8 x 8 grey layer.
    EXPECT_EQ(at(frame, 41, 41), rgba(200, 100, 150));
    EXPECT_EQ(at(frame, 46, 46), rgba(100, 100, 100));
    EXPECT_EQ(at(frame, 10, 2), rgba(0, 255, 0));
    EXPECT_EQ(at(frame, 10, 4), K);
    EXPECT_EQ(at(frame, 5, 15), rgba(0, 0, 255));
    EXPECT_EQ(at(frame, 0, 15), rgba(255, 255, 0));
    EXPECT_EQ(at(frame, 30, 30), rgba(255, 255, 255));
}

}  // namespace
}  // namespace brisk::testing
