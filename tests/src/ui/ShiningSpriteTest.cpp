/*
 * Drives the shining sprite and its scale-9 counterpart on a stage that is stepped by hand.
 * Brightness is read from the "_multiple" uniform of the object's own state, and grey from which
 * state the sprite draws with: its own or the shared grey one. Tests of pulses and flashes add the
 * sprite to the scene first and then step frames of a fixed length, so each expected value follows
 * from the time passed. The last fixture draws for real and compares pixels.
 */
#include "ui/ShiningSprite.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/GLProgramStateFree.h"
#include "ui/ShiningS9Sprite.h"
#include "tests/src/support/KitWorld.h"

namespace {

using brisk::testing::rgba;

// Reads the value stored in the object's own state, even while the sprite draws with the grey one;
// -1 stands for a missing uniform.
float stateMultiple(const ShiningObject& object) {
    const brisk::UniformValue* v = object.getOwnProgramState()->uniform("_multiple");
    return v != nullptr ? v->asFloat() : -1.0f;
}

class ShiningSpriteTest : public kittest::KitWorld {
protected:
    void SetUp() override {
        KitWorld::SetUp();
        // The colours become the frames tiles_0.png and tiles_1.png, in that order. The pixel test
        // at the end relies on the first being (100, 50, 20).
        addAtlas("tiles", 8, 8, {rgba(100, 50, 20), rgba(0, 0, 200)});
    }
};

TEST_F(ShiningSpriteTest, MissingFrameGivesAnEmptySpriteThatStillShinesAndGreys) {
    ShiningSprite* sprite = ShiningSprite::create("no_such_frame.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->frame(), nullptr);
    EXPECT_EQ(sprite->shaderState(), sprite->getOwnProgramState());
    sprite->setGrey(true);
    EXPECT_EQ(sprite->shaderState(), ShiningObject::getGreyProgramState());
    sprite->setLightMultiple(1.4f);
    EXPECT_EQ(sprite->shaderState(), sprite->getOwnProgramState());
    EXPECT_FLOAT_EQ(stateMultiple(*sprite), 1.4f);
    // Unlike create(), which gives an empty sprite for an unknown frame, this returns null for an
    // unknown picture, so its callers have to check.
    EXPECT_EQ(ShiningSprite::createWithPicture("missing.png"), nullptr);
}

TEST_F(ShiningSpriteTest, GreyChangesTheStateOnlyWhenItChanges) {
    ShiningSprite* sprite = ShiningSprite::create("tiles_0.png");
    brisk::ShaderState* own = sprite->shaderState();
    // The sprite is not grey yet, so this must leave the state it draws with untouched.
    sprite->viewGrey(false);
    EXPECT_EQ(sprite->shaderState(), own);
    sprite->viewGrey(true);
    sprite->viewGrey(true);
    EXPECT_EQ(sprite->shaderState(), ShiningObject::getGreyProgramState());
    EXPECT_TRUE(sprite->isGrey());
}

// Multiples shown by the pulses and the flash, frame by frame with a fixed step.
TEST_F(ShiningSpriteTest, CosinePulseOfTheSpriteStartsNearTheTop) {
    ShiningSprite* sprite = ShiningSprite::create("tiles_0.png");
    scene()->addChild(sprite);
    sprite->startShining(6.0f);
    const float dt = 1.0f / 60.0f;
    // The clock starts at the top of the cosine. Frame 1 gives 1.3 + 0.3 * cos(0.1), about 1.5985,
    // and frame 30 gives 1.3 + 0.3 * cos(3), about 1.003, so the loop covers nearly the whole way
    // down.
    for (int frame = 1; frame <= 30; ++frame) {
        stage().frames(1, dt);
        const float expected = 1.3f + 0.3f * std::cos(6.0f * dt * static_cast<float>(frame));
        ASSERT_NEAR(stateMultiple(*sprite), expected, 1e-4f) << "frame " << frame;
    }
    sprite->stopShining();
    const float last = stateMultiple(*sprite);
    stage().frames(3);
    EXPECT_FLOAT_EQ(stateMultiple(*sprite), last) << "stopping leaves the last multiple";
}

TEST_F(ShiningSpriteTest, SinePulseOfTheScale9SpriteRisesFromTheNormalLookEvenFromGrey) {
    ShiningS9Sprite* plate = ShiningS9Sprite::create("tiles_1.png", {40, 20});
    scene()->addChild(plate);
    plate->setGrey(true);
    // Starting the pulse has to leave grey first, because the grey state would hide the changing
    // multiple.
    plate->startShining(3.0f);
    EXPECT_FALSE(plate->isGrey());
    EXPECT_FLOAT_EQ(stateMultiple(*plate), 1.0f);
    const float dt = 0.05f;
    for (int frame = 1; frame <= 20; ++frame) {
        stage().frames(1, dt);
        // The sine clock starts a quarter cycle early: at t = -pi/6 the angle 3 * t is -pi/2, the
        // sine is -1 and the multiple 1.3 - 0.3 = 1.0. The pulse therefore begins at the normal
        // look without a jump.
        const float t = -1.570796f / 3.0f + dt * static_cast<float>(frame);
        ASSERT_NEAR(stateMultiple(*plate), 1.3f + 0.3f * std::sin(3.0f * t), 1e-4f) << "frame " << frame;
    }
}

TEST_F(ShiningSpriteTest, FlashFallsLinearlyToOneAndEnds) {
    ShiningSprite* sprite = ShiningSprite::create("tiles_0.png");
    scene()->addChild(sprite);
    sprite->startShining(6.0f);
    sprite->sharkOnce(0.25f, 1.6f);
    EXPECT_FALSE(sprite->isShining()) << "the flash stops a pulse";
    EXPECT_FLOAT_EQ(stateMultiple(*sprite), 1.6f);
    const float expected[] = {1.45f, 1.3f, 1.15f, 1.0f};  // steps of a quarter of the flash
    for (float e : expected) {
        // Each frame is a quarter of the 0.25 second flash, so it takes off a quarter of the 0.6
        // above normal, which is 0.15.
        stage().frames(1, 0.0625f);
        EXPECT_NEAR(stateMultiple(*sprite), e, 1e-5f);
    }
    EXPECT_FALSE(sprite->isFlashing());

    sprite->sharkOnce(0.24f, 1.6f);
    // Three frames make 0.12 of 0.24 seconds, half the fall from 1.6 to 1.0.
    stage().frames(3, 0.04f);
    EXPECT_NEAR(stateMultiple(*sprite), 1.3f, 1e-3f);
    // The time is now 0.28 seconds, past the end of the flash. The multiple has to stop at exactly
    // 1 and not fall below it.
    stage().frames(4, 0.04f);
    EXPECT_FLOAT_EQ(stateMultiple(*sprite), 1.0f);
    EXPECT_FALSE(sprite->isFlashing());
}

TEST_F(ShiningSpriteTest, ViewPictureShowsTheWholePictureOrLeavesTheSprite) {
    ShiningSprite* sprite = ShiningSprite::create("tiles_0.png");
    brisk::ImageFrame* before = sprite->frame();
    sprite->viewPicture("missing.png", brisk::PixelFormat::RGB888);
    EXPECT_EQ(sprite->frame(), before);
    // The picture is 12 by 6, hence the 72 pixels, and its size differs from the 8 by 8 tile so
    // that the change shows.
    brisk::testing::writeAtlasPng(package(), "cover.png", 12, 6, std::vector<std::uint32_t>(72, rgba(9, 9, 9)));
    sprite->viewPicture("cover.png", brisk::PixelFormat::RGB888);
    ASSERT_NE(sprite->texture(), nullptr);
    EXPECT_EQ(sprite->contentSize(), brisk::Size(12, 6));
    EXPECT_EQ(sprite->texture()->pixelFormat(), brisk::PixelFormat::RGB888);
    // A default left at RGB888 would carry over to textures loaded later.
    EXPECT_EQ(brisk::Texture::defaultPixelFormat(), brisk::PixelFormat::RGBA8888) << "the default is restored";
}

TEST_F(ShiningSpriteTest, Scale9CentreIsTheMiddleNinthOfTheFrame) {
    addAtlas("wide", 90, 60, {rgba(255, 255, 255)});
    ShiningS9Sprite* plate = ShiningS9Sprite::create("wide_0.png", {300, 100});
    ASSERT_NE(plate, nullptr);
    // A third of 90 is 30 and a third of 60 is 20, which gives both the corner and the size. The
    // rectangle follows the frame, not the 300 by 100 the plate is stretched to.
    EXPECT_EQ(plate->centreRect(), brisk::Rect(30, 20, 30, 20));
    EXPECT_EQ(plate->contentSize(), brisk::Size(300, 100));
    ShiningS9Sprite* insets = ShiningS9Sprite::create("wide_0.png", {300, 100}, brisk::Rect(18, 18, 18, 18));
    EXPECT_EQ(insets->centreRect(), brisk::Rect(18, 18, 18, 18));
}

TEST_F(ShiningSpriteTest, OwnStateOutlivesLeavingTheScene) {
    ShiningSprite* sprite = ShiningSprite::create("tiles_0.png");
    scene()->addChild(sprite);
    // Leaving the parent gives up the scene's reference. This one keeps the sprite alive for the
    // checks and is paid back by release() at the end.
    sprite->retain();
    sprite->removeFromParent();
    // Kept until destruction, so later looks still land where the sprite draws from.
    ASSERT_NE(sprite->getOwnProgramState(), nullptr);
    sprite->setLightMultiple(1.5f);
    EXPECT_FLOAT_EQ(stateMultiple(*sprite), 1.5f);
    EXPECT_EQ(sprite->shaderState(), sprite->getOwnProgramState());
    sprite->setGrey(true);
    EXPECT_EQ(sprite->shaderState(), ShiningObject::getGreyProgramState());
    sprite->release();
}

class ShiningSpritePixels : public ShiningSpriteTest {
protected:
    bool drawn() const override { return true; }
};

TEST_F(ShiningSpritePixels, BrightnessAndGreyOnScreen) {
    ASSERT_TRUE(stage().canDraw());
    ShiningSprite* sprite = ShiningSprite::create("tiles_0.png");
    sprite->setPosition(20, 20);
    scene()->addChild(sprite);
    EXPECT_EQ(kittest::KitStage::at(stage().draw(), 20, 20), rgba(100, 50, 20));
    sprite->setLightMultiple(1.6f);
    // Each channel is multiplied by 1.6: 100 becomes 160, 50 becomes 80 and 20 becomes 32.
    EXPECT_EQ(kittest::KitStage::at(stage().draw(), 20, 20), rgba(160, 80, 32));
    sprite->setGrey(true);
    const std::uint32_t grey = kittest::KitStage::at(stage().draw(), 20, 20);
    // Red sits in the top byte. The weighted sum is 61.53, so the tolerance accepts rounding
    // either way. The multiple of 1.6 set before plays no part in grey, or the level would be near
    // 98.
    EXPECT_NEAR(static_cast<int>(grey >> 24), 61, 1) << "0.299 * 100 + 0.587 * 50 + 0.114 * 20";
    EXPECT_EQ(grey >> 24, (grey >> 16) & 0xff);
}

}  // namespace
