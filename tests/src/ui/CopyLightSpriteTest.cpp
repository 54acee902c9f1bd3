/*
 * Draws copied sprites, additive sprites and a node with its own render target, then compares
 * single pixels of the picture. The fixture supplies one white and one blue frame, tests place
 * nodes in the scene, and stage().draw() returns the picture of one frame, so a change to a node
 * shows only in a picture drawn after it. Reference counts are checked beside the pixels, because
 * copies hold their source and a render node holds its canvas.
 */
#include <gtest/gtest.h>

#include "engine/render/ColorLayer.h"
#include "engine/render/RenderCanvas.h"
#include "core/RenderViewNode.h"
#include "tests/src/support/KitWorld.h"
#include "ui/CopySprite.h"
#include "ui/LightSprite.h"

namespace {

using brisk::testing::rgba;
using kittest::KitStage;

// Gives the tests a stage that really renders and two 10 x 10 frames: "food_0.png" is white and
// "food_1.png" is blue.
class CopyLightSpriteTest : public kittest::KitWorld {
protected:
    bool drawn() const override { return true; }
    void SetUp() override {
        KitWorld::SetUp();
        addAtlas("food", 10, 10, {rgba(255, 255, 255), rgba(0, 0, 255)});
    }
};

TEST_F(CopyLightSpriteTest, CopiesShowTheSourcesCurrentFrameWithTheirOwnLooks) {
    brisk::Sprite* source = brisk::Sprite::createWithFrameName("food_0.png");
    // The source stands well away from the sampled points, so the pixels there come from the
    // copies alone.
    source->setPosition(200, 200);
    scene()->addChild(source);
    CopySprite* red = CopySprite::create(source);
    red->setPosition(30, 30);
    red->setColor(brisk::Rgb8(255, 0, 0));
    CopySprite* plain = CopySprite::create(source);
    plain->setPosition(60, 30);
    scene()->addChild(red);
    scene()->addChild(plain);
    brisk::Image frame = stage().draw();
    EXPECT_EQ(KitStage::at(frame, 30, 30), rgba(255, 0, 0));
    EXPECT_EQ(KitStage::at(frame, 60, 30), rgba(255, 255, 255));

    source->setFrame(brisk::FrameCatalog::shared().frame("food_1.png"));
    frame = stage().draw();
    // Tinting multiplies the channels: blue (0, 0, 255) times red (255, 0, 0) leaves nothing,
    // hence black.
    EXPECT_EQ(KitStage::at(frame, 30, 30), rgba(0, 0, 0)) << "blue tinted red";
    EXPECT_EQ(KitStage::at(frame, 60, 30), rgba(0, 0, 255)) << "both copies follow in the same frame";
    EXPECT_EQ(source->referenceCount(), 3u) << "the scene's and one per copy";
}

TEST_F(CopyLightSpriteTest, CopyWithoutSourceDrawsNothingAndChildrenAreNeverDrawn) {
    CopySprite* empty = CopySprite::create(nullptr);
    ASSERT_NE(empty, nullptr);
    empty->setPosition(30, 30);
    scene()->addChild(empty);
    brisk::Sprite* source = brisk::Sprite::createWithFrameName("food_0.png");
    // The source is never added to the scene; the copy's own hold on it is enough to draw from.
    CopySprite* copy = CopySprite::create(source);
    copy->setPosition(100, 100);
    brisk::Sprite* child = brisk::Sprite::createWithFrameName("food_1.png");
    // The copy is 10 points wide around (100, 100), so its own space starts at (95, 95) and the
    // child would show at (125, 100), the point sampled below.
    child->setPosition(30, 5);  // beside the copy
    copy->addChild(child);
    scene()->addChild(copy);
    brisk::Image frame = stage().draw();
    EXPECT_EQ(KitStage::at(frame, 30, 30), rgba(0, 0, 0));
    EXPECT_EQ(KitStage::at(frame, 100, 100), rgba(255, 255, 255));
    EXPECT_EQ(KitStage::at(frame, 125, 100), rgba(0, 0, 0));
}

TEST_F(CopyLightSpriteTest, LightSpriteAddsOntoWhatIsBehind) {
    brisk::ColorLayer* dark = brisk::ColorLayer::create(brisk::Rgba8(50, 50, 50, 255), 256, 256);
    scene()->addChild(dark);
    LightSprite* glow = LightSprite::create("food_1.png");
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->blendFunc(), LightSprite::_light_blend);
    glow->setPosition(40, 40);
    scene()->addChild(glow);
    // The channels are added and capped: 50 + 0 stays 50 for red and green, while 50 + 255 stops
    // at 255 for blue.
    EXPECT_EQ(KitStage::at(stage().draw(), 40, 40), rgba(50, 50, 255));
    EXPECT_EQ(LightSprite::create("no_such_frame.png"), nullptr);
    // createFree hands over a sprite with a single reference that belongs to the caller, hence the
    // release below.
    brisk::Sprite* held = LightSprite::createFree(brisk::FrameCatalog::shared().frame("food_0.png"));
    EXPECT_EQ(held->referenceCount(), 1u);
    held->release();
}

TEST_F(CopyLightSpriteTest, RenderViewNodeDrawsIntoItsTargetInsteadOfTheScreen) {
    brisk::Retained<brisk::RenderCanvas> target(brisk::RenderCanvas::create(256, 256));
    // Counts are compared with this starting value and not with fixed numbers, as creation may
    // leave holds of its own.
    const std::uint32_t held = target->referenceCount();
    RenderViewNode* node = RenderViewNode::create(target.get());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(target->referenceCount(), held + 1);
    node->setRender(target.get());
    EXPECT_EQ(target->referenceCount(), held + 1) << "the same target again changes nothing";
    brisk::Sprite* sprite = brisk::Sprite::createWithFrameName("food_0.png");
    sprite->setPosition(20, 20);
    node->addChild(sprite);
    scene()->addChild(node);

    brisk::Image screen = stage().draw();
    EXPECT_EQ(KitStage::at(screen, 20, 20), rgba(0, 0, 0));
    brisk::Image inside;
    ASSERT_TRUE(target->readPixels(inside));
    EXPECT_EQ(KitStage::at(inside, 20, 20), rgba(255, 255, 255));

    // The count is read afresh because a frame has been drawn since the first reading.
    const std::uint32_t withNode = target->referenceCount();
    node->setRender(nullptr);
    EXPECT_EQ(target->referenceCount(), withNode - 1);
    screen = stage().draw();
    EXPECT_EQ(KitStage::at(screen, 20, 20), rgba(255, 255, 255)) << "without a target it draws like a plain node";
}

}  // namespace
