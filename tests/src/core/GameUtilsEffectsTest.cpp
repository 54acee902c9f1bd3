/*
 * Applies the sprite effects of GameUtils, draws the stage and compares single pixels and shader
 * uniforms with the expected values. Most tests place one 64 x 64 red sprite in the middle of the
 * view, call an effect, and then look at the uniforms it set or at the frame drawn with them. The
 * last tests cover screen captures and the loading and removal of sprite sheets. Without a GL
 * context the tests are skipped.
 */
#include "core/GameUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/Files.h"
#include "engine/render/ColorLayer.h"
#include "engine/render/FrameCatalog.h"
#include "engine/render/Image.h"
#include "engine/render/RenderCanvas.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/ShaderState.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureStore.h"
#include "ui/KitEngine.h"
#include "tests/src/core/CoderTestFolder.h"
#include "tests/src/support/KitWorld.h"

namespace {

// The service's effects drawn by the real renderer on the 256 x 256 offscreen view.
class GameUtilsEffects : public kittest::KitWorld {
protected:
    bool drawn() const override { return true; }
    // The base set-up has to run first, since stage() is used right after it. GTEST_SKIP returns
    // from here and the test body is not run, so utils may stay null.
    void SetUp() override {
        KitWorld::SetUp();
        if (!stage().canDraw()) GTEST_SKIP() << "no GL context";
        utils = GameUtils::getInstance();
        ASSERT_NE(utils, nullptr);
        addAtlas("red", 64, 64, {0xff0000ffu});
    }
    // The sprite is centred at 128, so its 64 pixels cover 96 to 160 on both axes.
    brisk::Sprite* placed() {
        brisk::Sprite* sprite = brisk::Sprite::createWithFrame(kit::frameByName("red_0.png"));
        sprite->setPosition(128, 128);
        scene()->addChild(sprite);
        return sprite;
    }
    // Gives null when the sprite has no shader state. Tests that dereference the result directly
    // rely on an effect having been applied before.
    static const brisk::UniformValue* uniform(brisk::Sprite* sprite, const char* name) {
        brisk::ShaderState* state = sprite->shaderState();
        return state ? state->uniform(state->program()->uniformLocation(name)) : nullptr;
    }
    // Each call draws a new frame, so the pixel shows the uniforms as they stand at that moment.
    std::uint32_t centre() { return kittest::KitStage::at(stage().draw(), 128, 128); }

    GameUtils* utils = nullptr;
};

TEST_F(GameUtilsEffects, OutlineColourIsScaledToOne) {
    brisk::Sprite* sprite = placed();
    utils->makeSpriteOutline(sprite, brisk::Rgb8(255, 128, 0), 2.0f, 0.01f);
    const brisk::UniformValue* colour = uniform(sprite, "u_outlineColor");
    ASSERT_NE(colour, nullptr);
    EXPECT_FLOAT_EQ(colour->asVec3().x, 1.0f);
    // 128 / 255 is 0.50196, which the tolerance accepts as 0.502.
    EXPECT_NEAR(colour->asVec3().y, 0.502f, 1e-3f);
    EXPECT_FLOAT_EQ(colour->asVec3().z, 0.0f);
    EXPECT_FLOAT_EQ(uniform(sprite, "u_threshold")->asFloat(), 2.0f);
    EXPECT_EQ(centre(), 0xff0000ffu);  // inside the picture the sprite itself shows
}

TEST_F(GameUtilsEffects, BlurWithoutRadiusOrSamplesShowsThePlainPicture) {
    brisk::Sprite* sprite = placed();
    // Without a given resolution the effect takes the pixel size of the sprite's texture. The
    // second call below passes its own and must keep it unchanged.
    utils->makeSpriteBlur(sprite, 0.0f, 8.0f, nullptr);
    EXPECT_EQ(centre(), 0xff0000ffu);
    const brisk::UniformValue* resolution = uniform(sprite, "resolution");
    ASSERT_NE(resolution, nullptr);
    EXPECT_EQ(resolution->asVec2().x, static_cast<float>(sprite->texture()->pixelsWide()));
    const brisk::Vec2 given(10, 20);
    utils->makeSpriteBlur(sprite, 4.0f, 1.0f, &given);
    EXPECT_EQ(uniform(sprite, "resolution")->asVec2(), given);
    EXPECT_EQ(centre(), 0xff0000ffu);
}

// With more samples than the program's loops take, the blur still reaches +r: a thin white column
// spreads the same way to both sides.
TEST_F(GameUtilsEffects, BlurWithManySamplesSpreadsToBothSides) {
    std::vector<std::uint8_t> pixels(64 * 64 * 4, 0);
    for (int y = 0; y < 64; ++y) {
        // Four bytes make a pixel and 64 pixels a row, so column 32 of row 0 starts at byte 128.
        // The rest stays transparent, and any colour beside the column must come from the blur.
        for (int c = 0; c < 4; ++c) pixels[(static_cast<std::size_t>(y) * 64 + 32) * 4 + static_cast<std::size_t>(c)] = 255;
    }
    brisk::Image image;
    ASSERT_TRUE(image.setPixels(64, 64, brisk::PixelFormat::RGBA8888, pixels, true));
    brisk::Texture* texture = brisk::Texture::createFromImage(image);
    ASSERT_NE(texture, nullptr);
    brisk::Sprite* sprite = brisk::Sprite::createWithTexture(texture);
    sprite->setPosition(128, 128);
    scene()->addChild(sprite);
    for (const float samples : {8.0f, 48.0f}) {
        SCOPED_TRACE(samples);
        // The radius of 8 is larger than the 5 pixels between the column and the points read
        // below, so a full blur has to reach both.
        utils->makeSpriteBlur(sprite, 8.0f, samples, nullptr);
        const brisk::Image frame = stage().draw();
        // The column lies at x 128 of the view; 5 pixels to either side it shows only through the blur.
        const std::uint32_t left = kittest::KitStage::at(frame, 123, 128);
        const std::uint32_t right = kittest::KitStage::at(frame, 133, 128);
        // Pixels are 0xRRGGBBAA, so the top byte is red.
        const int leftRed = static_cast<int>(left >> 24);
        const int rightRed = static_cast<int>(right >> 24);
        EXPECT_GT(leftRed, 0) << std::hex << left;
        EXPECT_GT(rightRed, 0) << std::hex << right;
        EXPECT_NEAR(leftRed, rightRed, 3) << std::hex << left << " " << right;
    }
}

TEST_F(GameUtilsEffects, LightlyAndBrightnessScaleTheColour) {
    brisk::Sprite* sprite = placed();
    brisk::ShaderState* before = sprite->shaderState();
    utils->makeSpriteBrightness(sprite, 0.5f);
    // The effect must give the sprite another shader state; otherwise the brightness uniform would
    // not be its own.
    ASSERT_NE(sprite->shaderState(), before);
    ASSERT_NE(uniform(sprite, "brightness"), nullptr);
    EXPECT_EQ(uniform(sprite, "brightness")->asFloat(), 0.5f);
    const std::uint32_t half = centre();
    // Half of 255 is 127.5, so rounding either way is accepted.
    EXPECT_NEAR(static_cast<int>(half >> 24), 128, 2) << std::hex << half;  // 0xRRGGBBAA
    // Brightness scales the colour but not the alpha.
    EXPECT_EQ(half & 0xffu, 0xffu);
    utils->setSpriteBrightness(sprite, 1.0f);
    EXPECT_EQ(centre(), 0xff0000ffu);
    utils->makeSpriteLightly(sprite, 0.0f);
    EXPECT_EQ(centre(), 0x000000ffu);  // black, still opaque
}

// Over green, the reflection lets the green through where its alpha factor (1 - v)^2 falls to 0.
TEST_F(GameUtilsEffects, ReflectionFadesFromFullToNothing) {
    // Order -1 puts the green behind the sprite, where it shows through as the sprite's alpha
    // falls.
    scene()->addChild(brisk::ColorLayer::create(brisk::Rgba8(0, 255, 0, 255), 256, 256), -1);
    brisk::Sprite* sprite = placed();
    utils->makeSpriteReflective(sprite, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(uniform(sprite, "depth")->asFloat(), 1.0f);
    const brisk::Image frame = stage().draw();
    // The two points lie about 2 pixels inside the sprite's ends. At the strong end v is about 2 /
    // 64, so alpha is about 0.94 and some 15 of 255 green shows, below the limit of 20. At the
    // other end alpha is almost 0.
    const std::uint32_t one = kittest::KitStage::at(frame, 128, 128 + 30);
    const std::uint32_t other = kittest::KitStage::at(frame, 128, 128 - 30);
    const std::uint32_t greenOne = (one >> 16) & 0xffu;
    const std::uint32_t greenOther = (other >> 16) & 0xffu;
    // One end shows the red alone, the other lets nearly all the green through.
    EXPECT_LT(std::min(greenOne, greenOther), 20u) << std::hex << one << " " << other;
    // Taking the minimum and maximum keeps the test independent of which end fades.
    EXPECT_GT(std::max(greenOne, greenOther), 200u) << std::hex << one << " " << other;
}

TEST_F(GameUtilsEffects, SceneCaptureHasTheVisibleSize) {
    placed();
    brisk::RenderCanvas* canvas = utils->screenShot(nullptr, brisk::PixelFormat::RGBA8888);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->texture()->pixelsWide(), 256);
    brisk::Image pixels;
    ASSERT_TRUE(canvas->readPixels(pixels));
    EXPECT_EQ(pixels.rgbaAt(128, 128), 0xff0000ffu);
}

TEST_F(GameUtilsEffects, FileCaptureScalesTheNodeOnlyWhileItDraws) {
    brisk::Sprite* sprite = placed();
    // A scale other than 1 lets the check below tell a restored value from a reset one.
    sprite->setScale(0.5f);
    bool ok = false;
    std::string path;
    // The callback writes to locals by reference, so they must live until the capture has
    // finished.
    utils->screenShot("capture.png", [&](bool success, const std::string& full) { ok = success; path = full; }, 2.0f,
                      nullptr, sprite);
    // The capture completes while frames are drawn, not inside the call. As ok starts false, it
    // also proves that the callback ran.
    stage().frames(2);
    EXPECT_EQ(sprite->scale(), 0.5f);
    EXPECT_EQ(sprite->position(), brisk::Vec2(128, 128));
    EXPECT_EQ(sprite->anchorPoint(), brisk::Vec2(0.5f, 0.5f));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
}

TEST_F(GameUtilsEffects, SheetsAreAddedAndRemovedWithTheirTextures) {
    addAtlas("sheet", 8, 8, {0xffffffffu});
    brisk::FrameCatalog::shared().removeAtlas(package().file("sheet.plist"));
    // If the frame were still known here, finding it after the next call would prove nothing.
    ASSERT_EQ(kit::frameByName("sheet_0.png"), nullptr);
    utils->addImageToTextureCache("sheet.plist", "sheet.png");
    EXPECT_NE(kit::frameByName("sheet_0.png"), nullptr);
    // Removing the sheet has to make its frames unknown by name again.
    utils->removeImageFromeTextureCache("sheet.plist", "sheet.png");
    EXPECT_EQ(kit::frameByName("sheet_0.png"), nullptr);
    utils->addPVRToTextureCache("nothing");  // no "nothing.pvr.ccz": nothing is added
    EXPECT_EQ(kit::frameByName("nothing_0.png"), nullptr);
}

}  // namespace
