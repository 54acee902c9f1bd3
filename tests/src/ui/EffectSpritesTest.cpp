#include <gtest/gtest.h>

#include <string>

#include "engine/render/Sprite.h"
#include "ui/AlphaSprite.h"
#include "ui/BloodSprite.h"
#include "ui/BlurMask.h"
#include "ui/BlurSprite.h"
#include "tests/src/support/KitWorld.h"

namespace {

// Effect sprites drawn through the real renderer on the 256 x 256 offscreen view (one point per pixel).
class EffectSpritesTest : public kittest::KitWorld {
protected:
    bool drawn() const override { return true; }
    void SetUp() override {
        KitWorld::SetUp();
        if (!stage().canDraw()) GTEST_SKIP() << "no GL context";
        addAtlas("red", 64, 64, {0xff0000ffu});  // opaque red
    }
    // The colour at the middle of the view after one drawn frame.
    std::uint32_t centre() {
        const brisk::Image frame = stage().draw();
        return kittest::KitStage::at(frame, 128, 128);
    }
    template <typename T>
    T* place(T* sprite) {
        if (sprite != nullptr) {
            sprite->setPosition(128, 128);
            scene()->addChild(sprite);
        }
        return sprite;
    }
    // Frame colours read as 0xRRGGBBAA.
    static bool isRed(std::uint32_t rgba) { return (rgba >> 24) > 200 && ((rgba >> 16) & 0xffu) < 40; }
};

TEST_F(EffectSpritesTest, AlphaSpriteShowsNothingUntilItsAlphaRises) {
    const std::uint32_t empty = centre();
    AlphaSprite* sprite = place(AlphaSprite::create("red_0.png", 0, 0));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(centre(), empty);
    sprite->setAlpha(1.0f);
    EXPECT_TRUE(isRed(centre())) << std::hex << centre();
}

TEST_F(EffectSpritesTest, BloodSpriteNeedsItsShaderFile) {
    EXPECT_EQ(BloodSprite::create("red_0.png", 0, 0), nullptr);  // no "Shaders/Blood.fsh" in the package
    package().write("Shaders/Blood.fsh", R"(
        #ifdef GL_ES
        precision mediump float;
        #endif
        varying vec4 v_fragmentColor;
        varying vec2 v_texCoord;
        uniform sampler2D u_texture;
        uniform float alpha;
        void main() { gl_FragColor = texture2D(u_texture, v_texCoord) * v_fragmentColor * alpha; }
    )");
    const std::uint32_t empty = centre();
    BloodSprite* sprite = place(BloodSprite::create("red_0.png", 0, 0));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(centre(), empty);
    sprite->setAlpha(1.0f);
    EXPECT_TRUE(isRed(centre()));
}

TEST_F(EffectSpritesTest, BlurSpriteWithoutRadiusOrSamplesDrawsItsFrame) {
    BlurSprite* flat = place(BlurSprite::create("red_0.png", 0, 8));
    ASSERT_NE(flat, nullptr);
    EXPECT_TRUE(isRed(centre()));
    flat->removeFromParent();
    place(BlurSprite::create("red_0.png", 4, 1));
    EXPECT_TRUE(isRed(centre()));
    EXPECT_EQ(BlurSprite::create("missing.png", 4, 4), nullptr);
}

// Blurred, the frame's edge takes in what lies beyond it in the atlas and is no longer solid red.
TEST_F(EffectSpritesTest, BlurSpriteSoftensItsEdge) {
    addAtlas("pair", 64, 64, {0xff0000ffu, 0xff00ff00u});
    place(BlurSprite::create("pair_0.png", 8, 8));
    const brisk::Image frame = stage().draw();
    const std::uint32_t edge = kittest::KitStage::at(frame, 128 + 31, 128);
    EXPECT_NE(edge, 0xff0000ffu) << std::hex << edge;
    const std::uint32_t middle = kittest::KitStage::at(frame, 128, 128);
    EXPECT_TRUE(isRed(middle)) << std::hex << middle;
}

TEST_F(EffectSpritesTest, BlurMaskSettlesAfterThreePasses) {
    place(AlphaSprite::create("red_0.png", 0, 0))->setAlpha(1.0f);
    BlurMask* mask = BlurMask::create(scene());
    ASSERT_NE(mask, nullptr);
    scene()->addChild(mask);
    EXPECT_EQ(mask->childCount(), 1u);
    const std::size_t expected[] = {2, 2, 1, 1};
    for (std::size_t count : expected) {
        stage().draw();
        EXPECT_EQ(mask->childCount(), count);
    }
    EXPECT_FALSE(mask->isUpdateScheduled());
    brisk::Retained<BlurMask> kept(mask);
    mask->removeOut();
    stage().frames(30);
    EXPECT_EQ(mask->parent(), nullptr);
}

// A mask whose later captures fail (as when the canvas cannot be made).
class FailingBlurMask : public BlurMask {
public:
    int capturesLeft = 1;  // the capture of the first picture succeeds

protected:
    brisk::Sprite* capture(brisk::Node* subject) override {
        return capturesLeft-- > 0 ? BlurMask::capture(subject) : nullptr;
    }
};

// After a failed capture the mask keeps showing the picture it has: nothing points at a freed one.
TEST_F(EffectSpritesTest, AFailedCaptureLeavesTheMaskOnItsPicture) {
    place(AlphaSprite::create("red_0.png", 0, 0))->setAlpha(1.0f);
    FailingBlurMask* mask = brisk::createInitialised<FailingBlurMask>(scene());
    ASSERT_NE(mask, nullptr);
    scene()->addChild(mask);
    for (int frame = 0; frame < 4; ++frame) {
        stage().draw();
        EXPECT_EQ(mask->childCount(), 1u) << "frame " << frame;
    }
}

}  // namespace
