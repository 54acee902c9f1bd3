/*
 * Runs CameraRenderNode's shakes and its shield wave on a test stage and compares uniforms, tints,
 * flash and pixels with timelines worked out again here. A test builds its camera with addCamera,
 * starts an effect, may move time on with stage().frames(n), and then reads the shader states or a
 * picture from stage().draw(). One frame is kStep, 1/60 s, so the expected values are functions of
 * the number of frames run so far. The device-power and render-visiting switches are static and
 * outlast a camera, so both have to be put back after use.
 */
#include "world/CameraRenderNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "core/GLProgramStateFree.h"
#include "engine/render/ColorLayer.h"
#include "engine/render/Sprite.h"
#include "platform/SystemManagerAndroid.h"
#include "tests/src/support/KitWorld.h"

namespace {

using brisk::testing::rgba;
using kittest::KitStage;

constexpr float kStep = KitStage::kStep;

// Pixels are packed with red in the top byte; the shift is done unsigned, so the result stays
// within 0 to 255.
int red(std::uint32_t pixel) { return static_cast<int>(pixel >> 24); }
int green(std::uint32_t pixel) { return static_cast<int>((pixel >> 16) & 0xff); }

class CameraRenderNodeTest : public kittest::KitWorld {
protected:
    bool drawn() const override { return true; }
    void SetUp() override {
        KitWorld::SetUp();
        // A flat normal map (every normal straight out of the screen) displaces nothing, so the
        // effects' colours can be read off the pixels exactly.
        std::vector<std::uint32_t> flat(16 * 16, rgba(128, 128, 255));
        // The folder must exist before the PNG is written into it, and both must be there before a
        // test creates its first camera.
        std::filesystem::create_directories(package().file("Shader"));
        brisk::testing::writeAtlasPng(package(), "Shader/water0.pvr.ccz", 16, 16, flat);
    }
    void TearDown() override {
        // Undoes the weak-device test's switch, which would otherwise carry over into whichever
        // test runs next in this process.
        SystemManagerAndroid::setDevicePowerfulForTesting(true);
        KitWorld::TearDown();
    }

    // The camera at the centre of the screen holding a white world filling it.
    CameraRenderNode* addCamera() {
        CameraRenderNode* camera = CameraRenderNode::create();
        EXPECT_NE(camera, nullptr);
        camera->setPosition(128, 128);
        world = brisk::ColorLayer::create(brisk::Rgba8(255, 255, 255, 255), 256, 256);
        // Relative to the camera, so the layer starts at 128 - 128 = 0 on both axes and its 256
        // points cover the screen.
        world->setPosition(-128, -128);
        camera->addChild(world);
        scene()->addChild(camera);
        return camera;
    }

    // A missing uniform comes back as NAN, which fails EXPECT_FLOAT_EQ and EXPECT_NEAR instead of
    // passing as a plausible 0.
    static float uniform(GLProgramStateFree* state, const char* name) {
        const brisk::UniformValue* value = state->uniform(name);
        return value != nullptr ? value->asFloat() : NAN;
    }
    static brisk::Vec2 uniform2(GLProgramStateFree* state, const char* name) {
        const brisk::UniformValue* value = state->uniform(name);
        return value != nullptr ? value->asVec2() : brisk::Vec2{NAN, NAN};
    }

    // The layer made by the latest addCamera call; a later call overwrites the pointer.
    brisk::ColorLayer* world = nullptr;
};

// One row per shake. Everything is driven by f, which falls from 1 at the start to 0 at the end: f
// = 1 - seconds x k. For the revive row after 25 frames, f = 1 - 25/60 x 1.2 = 0.5, so offset =
// 0.08 x 0.25 = 0.02, multiple = 0.7 x 0.5 + 0.5 = 0.85 and flash opacity = 191 x 0.25, cut to 47.
struct ShakeCase {
    const char* name;
    void (CameraRenderNode::*start)();
    // How much f loses per second; 1.2 makes the shake last 1 / 1.2 = 0.833 s.
    float k;
    float offset;  // offset = offset x f^2 each frame
    // Checked right after the start call, before a frame has run; where a slope drives the value
    // it equals slope + base, as in revive's 0.7 + 0.5 = 1.2.
    float startMultiple;
    float multipleSlope, multipleBase;  // multiple = slope x f + base, when the step drives it (slope != 0)
    bool flash;
    brisk::Rgb8 flashColor;
    float flashPeak;  // flash opacity = peak x f^2
};

// Each shake's uniforms frame by frame, through the real program state, until it ends by itself.
TEST_F(CameraRenderNodeTest, EachShakeFollowsItsTimelineAndEndsInPlainDrawing) {
    const std::vector<ShakeCase> cases = {
        {"death", &CameraRenderNode::effectDeathShake, 0.999999f, 0.24f, 0.5f, 0, 0, false, {}, 0},
        {"revive", &CameraRenderNode::effectReviveShake, 1.2f, 0.08f, 1.2f, 0.7f, 0.5f, true, {0, 127, 71}, 191},
        {"bucket", &CameraRenderNode::effectBucketShake, 1.6f, 0.28f, 0.5f, 0, 0, false, {}, 0},
        {"finish", &CameraRenderNode::effectFinishShake, 1.2f, 0.24f, 0.5f, 0, 0, true, {255, 207, 0}, 255},
    };
    for (const ShakeCase& shake : cases) {
        SCOPED_TRACE(shake.name);
        CameraRenderNode* camera = addCamera();
        GLProgramStateFree* state = camera->getShakeState();
        ASSERT_NE(state, nullptr);
        // Remembered before the effect starts, so the end of the loop can prove that the very same
        // state was put back.
        brisk::ShaderState* plain = camera->getRenderSprite()->shaderState();
        (camera->*shake.start)();
        EXPECT_TRUE(camera->isDrawingByRender());
        EXPECT_EQ(camera->getRenderSprite()->shaderState(), state);
        if (shake.start != &CameraRenderNode::effectBucketShake) {
            EXPECT_FLOAT_EQ(uniform(state, "scale"), 0.1f);  // the bucket shake keeps the last scale
        }
        EXPECT_FLOAT_EQ(uniform(state, "offset"), shake.offset);
        EXPECT_FLOAT_EQ(uniform(state, "multiple"), shake.startMultiple);
        // An ASSERT, because the colour check below dereferences the flash layer when the row
        // expects one.
        ASSERT_EQ(camera->getFlashLayer() != nullptr, shake.flash);
        if (shake.flash) {
            EXPECT_EQ(camera->getFlashLayer()->color(), shake.flashColor);
        }

        // For k = 1.6 this is floor(60 / 1.6) = 37 and for k = 1.2 about 50. Float rounding can
        // move the last frame, so the check after the loop allows one frame either way around this
        // count plus one.
        const int expectedFrames = static_cast<int>(std::floor(1.0f / (shake.k * kStep)));
        int frames = 0;
        float lastB = -1;
        // The 200 is only a stop for a shake that never ends; the slowest row needs about 61
        // frames.
        while (camera->getEffectStep() != nullptr && frames < 200) {
            stage().frames(1);
            ++frames;
            // The frame that ends the effect is counted but not compared: the flash layer is
            // already gone, and reading its opacity would go through a null pointer.
            if (camera->getEffectStep() == nullptr) break;
            const float f = 1.0f - static_cast<float>(frames) * kStep * shake.k;
            EXPECT_NEAR(uniform(state, "offset"), shake.offset * f * f, 1e-4f) << "frame " << frames;
            if (shake.multipleSlope != 0) {
                EXPECT_NEAR(uniform(state, "multiple"), shake.multipleSlope * f + shake.multipleBase, 1e-4f);
            }
            if (shake.flash) {
                // Opacity is a whole number, so a tiny float difference near an integer may shift
                // it by one.
                EXPECT_NEAR(camera->getFlashLayer()->opacity(), std::floor(shake.flashPeak * f * f), 1.0f);
            }
            const brisk::Vec2 t0 = uniform2(state, "time0"), t1 = uniform2(state, "time1");
            EXPECT_FLOAT_EQ(t0.x, t0.y);
            EXPECT_NEAR(t1.x, 1.0f - t0.x, 1e-5f);
            EXPECT_NE(t0.x, lastB) << "the shake clock moves every frame";
            lastB = t0.x;
        }
        EXPECT_NEAR(frames, expectedFrames + 1, 1);
        EXPECT_FALSE(camera->isDrawingByRender());
        EXPECT_EQ(camera->getRenderSprite()->shaderState(), plain);
        EXPECT_EQ(camera->getRenderSprite()->color(), brisk::Rgb8(255, 255, 255));
        EXPECT_EQ(camera->getFlashLayer(), nullptr);
        EXPECT_FALSE(camera->isUpdateScheduled());
        // Clears the scene for the next row, which adds a camera of its own.
        camera->removeFromParent();
    }
}

TEST_F(CameraRenderNodeTest, DeathShakeTurnsTheWorldRedThroughTheTextureAndFadesBackToItsColours) {
    CameraRenderNode* camera = addCamera();
    EXPECT_EQ(KitStage::at(stage().draw(), 60, 60), rgba(255, 255, 255));
    camera->effectDeathShake();
    // At once: (127, 0, 0) x 2 samples x multiple 0.5 of white.
    EXPECT_EQ(KitStage::at(stage().draw(), 60, 60), rgba(127, 0, 0));
    stage().frames(10);  // c = 10/60 / 0.32: colour (int(c 128 + 127), int(c 255), ...)
    // c is about 0.52 here, giving int(193.7) = 193 for red and int(132.8) = 132 for green and
    // blue, clearly apart from both the starting red and the final white.
    const float c = 10.0f * kStep / 0.32f;
    const brisk::Rgb8 tint = camera->getRenderSprite()->color();
    EXPECT_EQ(tint.r, static_cast<int>(c * 128 + 127));
    EXPECT_EQ(tint.g, static_cast<int>(c * 255));
    EXPECT_EQ(tint.b, tint.g);
    brisk::Image midway = stage().draw();
    const std::uint32_t pixel = KitStage::at(midway, 60, 60);
    // The tint reaches the screen through a texture and a shader, so rounding may cost a step or
    // two.
    EXPECT_NEAR(red(pixel), tint.r, 2);
    EXPECT_NEAR(green(pixel), tint.g, 2);
    EXPECT_TRUE(midway.savePng(writable().path() + "death-shake-midway.png", false));
    // 70 frames in all, past the shake's full second, so the plain white must be back.
    stage().frames(60);
    EXPECT_EQ(KitStage::at(stage().draw(), 60, 60), rgba(255, 255, 255));
}

TEST_F(CameraRenderNodeTest, WhileAMaskCapturesTheNodeShowsItsLastPictureInsteadOfRenderingAgain) {
    CameraRenderNode* camera = addCamera();
    camera->effectShieldWave();
    // Red is the channel to watch: the wave's flash (0, 191, 255) has none, so red shows the world
    // alone, 255 while white and 0 once blue. This first draw also makes the picture that is held
    // below.
    EXPECT_EQ(red(KitStage::at(stage().draw(), 60, 60)), 255);
    world->setColor(brisk::Rgb8(0, 0, 255));
    CameraRenderNode::setRenderVisiting(true);
    const std::uint32_t held = KitStage::at(stage().draw(), 60, 60);
    // Switched back before the next draw, which has to render the world again to show the new
    // blue.
    CameraRenderNode::setRenderVisiting(false);
    EXPECT_EQ(red(held), 255) << "the old white picture, not the new blue world";
    const std::uint32_t fresh = KitStage::at(stage().draw(), 60, 60);
    EXPECT_EQ(red(fresh), 0);
}

TEST_F(CameraRenderNodeTest, GuardsLetOnlyTheirOwnEffectsThrough) {
    CameraRenderNode* camera = addCamera();
    // A bucket shake waits for idle: ignored during the finish shake.
    camera->effectFinishShake();
    camera->effectBucketShake();
    // The running step is a member function pointer, so comparing it tells which effect is active.
    EXPECT_EQ(camera->getEffectStep(), &CameraRenderNode::effectFinishShakeStep);
    // Touch and break act only on a running shield wave.
    camera->effectShieldTouch();
    camera->effectShieldBreak();
    EXPECT_EQ(camera->getEffectStep(), &CameraRenderNode::effectFinishShakeStep);
    // A death shake replaces a wave at once; a later break does nothing.
    camera->effectShieldWave();
    EXPECT_EQ(camera->getEffectStep(), &CameraRenderNode::effectShieldWaveStep);
    camera->effectDeathShake();
    EXPECT_EQ(camera->getEffectStep(), &CameraRenderNode::effectDeathShakeStep);
    EXPECT_EQ(camera->getFlashLayer(), nullptr) << "the wave's flash went with it";
    camera->effectShieldBreak();
    EXPECT_EQ(camera->getEffectStep(), &CameraRenderNode::effectDeathShakeStep);
    // From idle the bucket shake runs and keeps the last scale.
    camera->removeRenderEffect();
    // 0.3 differs from the 0.1 the other shakes write at their start, so it can survive only if
    // the bucket shake leaves scale alone.
    camera->getShakeState()->setFloat("scale", 0.3f);
    camera->effectBucketShake();
    EXPECT_EQ(camera->getEffectStep(), &CameraRenderNode::effectBucketShakeStep);
    EXPECT_FLOAT_EQ(uniform(camera->getShakeState(), "scale"), 0.3f);
}

TEST_F(CameraRenderNodeTest, ShieldWaveSettlesTouchSpeedsItUpAndBreakShakesOut) {
    CameraRenderNode* camera = addCamera();
    GLProgramStateFree* wave = camera->getWaveState();
    ASSERT_NE(wave, nullptr);
    camera->effectShieldWave();
    EXPECT_FLOAT_EQ(uniform(wave, "scale"), 0.16666667f);
    EXPECT_FLOAT_EQ(uniform(wave, "refraction"), 0.0f);
    ASSERT_NE(camera->getFlashLayer(), nullptr);
    EXPECT_EQ(camera->getFlashLayer()->color(), brisk::Rgb8(0, 191, 255));
    EXPECT_EQ(camera->getFlashLayer()->opacity(), 191);

    stage().frames(1);
    float s = 1.0f - kStep * 0.666667f;  // strength after one frame; e is read before the step
    // The wave's scale is (strength - 0.5) squared x 0.666666 + 0.16666667. The first frame still
    // uses strength 1, hence 0.25 and a scale of about 0.3333.
    EXPECT_NEAR(uniform(wave, "scale"), 0.25f * 0.666666f + 0.16666667f, 1e-5f);
    EXPECT_NEAR(uniform(wave, "offset"), 0.00333333f + 0.5f * 0.066667f, 1e-5f);
    // 21 frames make 0.35 s, and the opacity now rests at 31 instead of going to 0.
    stage().frames(20);  // past the 0.24 s fade
    EXPECT_EQ(camera->getFlashLayer()->opacity(), 31);

    camera->effectShieldTouch();
    EXPECT_FLOAT_EQ(uniform(wave, "scale"), 0.27777785f) << "for one frame";
    EXPECT_EQ(camera->getFlashLayer()->color(), brisk::Rgb8(255, 191, 0));
    const brisk::Vec2 before = uniform2(wave, "time");
    stage().frames(1);
    // Frames 1 + 20 + 1 = 22: the touch does not restart the strength, which keeps falling from
    // the wave's start. Adding one step back gives the value the frame used, about 0.7667, and so
    // a scale of about 0.2141.
    s = 1.0f - 22.0f * kStep * 0.666667f;
    EXPECT_NEAR(uniform(wave, "scale"), (s + kStep * 0.666667f - 0.5f) * (s + kStep * 0.666667f - 0.5f) * 0.666666f +
                                            0.16666667f, 1e-4f);
    EXPECT_NEAR(uniform2(wave, "time").x - before.x, kStep * 0.0666666f * 6.6666665f, 1e-5f) << "six and a half times faster";
    // Strength falls from 1 to its floor of 0.5 in 0.75 s, or 45 frames; after 82 the squared term
    // is zero and scale is back at its base.
    stage().frames(60);
    EXPECT_FLOAT_EQ(uniform(wave, "scale"), 0.16666667f);
    EXPECT_NEAR(uniform(wave, "offset"), 6.66666f * 0.00333333f, 1e-6f) << "strength resting at 0.5";
    EXPECT_EQ(camera->getEffectStep(), &CameraRenderNode::effectShieldWaveStep) << "the wave has no end of its own";

    camera->effectShieldBreak();
    EXPECT_EQ(camera->getRenderSprite()->color(), brisk::Rgb8(255, 63, 0));
    EXPECT_EQ(camera->getFlashLayer(), nullptr);
    EXPECT_TRUE(camera->isDrawingByRender());
    stage().frames(30);
    // f is about 0.5 halfway through, so multiple is 0.75 and green is int(255 - 95.5) = 159, on
    // its way from 63 to 255.
    const float f = 1.0f - 30.0f * kStep * 0.999999f;
    EXPECT_NEAR(uniform(camera->getShakeState(), "multiple"), 0.5f * f + 0.5f, 1e-4f);
    EXPECT_EQ(camera->getRenderSprite()->color().g, static_cast<int>(255.0f - 191.0f * f));
    stage().frames(40);
    EXPECT_EQ(camera->getEffectStep(), nullptr);
}

TEST_F(CameraRenderNodeTest, WeakDeviceShowsOnlyTheFlashFadingOut) {
    SystemManagerAndroid::setDevicePowerfulForTesting(false);
    CameraRenderNode* camera = addCamera();
    EXPECT_FALSE(camera->isPowerful());
    // Not white, since an additive flash over white would saturate and could not be seen; with
    // blue at 128 the sum is (0 + 255, 0 + 207, 128 + 0).
    world->setColor(brisk::Rgb8(0, 0, 128));
    camera->effectFinishShake();
    // The world as it is (no red tint, no texture) plus the additive yellow flash.
    EXPECT_EQ(KitStage::at(stage().draw(), 60, 60), rgba(255, 207, 128));
    stage().frames(25);
    // f = 1 - 25/60 x 1.2 = 0.5, so a quarter of the flash is left and red should be near 63.
    const float f = 1.0f - 25.0f * kStep * 1.2f;
    const std::uint32_t fading = KitStage::at(stage().draw(), 60, 60);
    EXPECT_NEAR(red(fading), static_cast<int>(255.0f * f * f), 3);
    stage().frames(30);  // 0.833 s in all
    EXPECT_EQ(camera->getEffectStep(), nullptr);
    EXPECT_EQ(KitStage::at(stage().draw(), 60, 60), rgba(0, 0, 128));
}

}  // namespace
