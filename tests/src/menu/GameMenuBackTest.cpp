/*
 * Checks the moving water behind the menu: its swaying tiles, the fades from and to black, and a
 * wave that input speeds up. The wave's multiples and final offset are static and so shared by all
 * backgrounds, which is why tests set them to known values first. Expected numbers are worked out
 * from the background's own clock or stepped along frame by frame, so a changed constant or order
 * in the step functions has to be changed here too. The last tests cover which background the
 * instance pointer names, the drawn picture and the release of the tile texture.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/GLProgramStateFree.h"
#include "menu/GameMenuBack.h"
#include "tests/src/menu/MenuWorld.h"

namespace {

using Wave = GameMenuBack::EffectWave;

class GameMenuBackTest : public menutest::MenuWorld {
protected:
    void SetUp() override {
        MenuWorld::SetUp();
        // Reset before create() and run(), so the first step already starts from rest; the wave
        // test, for one, ends with its multiples still above 1.
        Wave::timeMultiple = 1.0f;
        Wave::offsetMultiple = 1.0f;
        Wave::offsetFinal = Wave::kBaseOffset;
        scene_ = brisk::Scene::create();
        back_ = GameMenuBack::create();
        ASSERT_NE(back_, nullptr);
        scene_->addChild(back_);
        run(scene_);
    }
    static float uniformFloat(GLProgramStateFree* state, const char* name) {
        const brisk::UniformValue* value = state->uniform(name);
        // NAN makes a missing uniform fail every numeric check. A default of 0 would let the
        // refraction check, which expects 0, pass without the uniform.
        return value != nullptr ? value->asFloat() : NAN;
    }
    brisk::Scene* scene_ = nullptr;
    GameMenuBack* back_ = nullptr;
};

TEST(GameMenuBackWave, InputSpeedRaisesBothMultiplesAndSaturatesAtFive) {
    struct Case {
        float before;
        float speed;
        float after;
    };
    // The cap cuts in between 6006 and 6007: 1 + 6007 x 0.000666 = 5.000662, which becomes 5. In
    // the last row the speed asks for only 1.999, so the larger 3 stays.
    const Case cases[] = {
        {1.0f, 0.0f, 1.0f},        // a speed of 0 still leaves them at least 1
        {1.0f, 1500.0f, 1.999f},   // 1 + 1500 x 0.000666
        {1.0f, 6006.0f, 4.999996f},
        {1.0f, 6007.0f, 5.0f},     // saturated
        {1.0f, 1.0e6f, 5.0f},
        {3.0f, 1500.0f, 3.0f},     // never lowered
    };
    for (const Case& c : cases) {
        Wave::timeMultiple = c.before;
        Wave::offsetMultiple = c.before;
        Wave::inputSpeed(c.speed);
        EXPECT_NEAR(Wave::timeMultiple, c.after, 1e-4f) << c.speed;
        EXPECT_NEAR(Wave::offsetMultiple, c.after, 1e-4f) << c.speed;
    }
    // This test runs without the fixture, so it puts the shared multiples back itself.
    Wave::timeMultiple = 1.0f;
    Wave::offsetMultiple = 1.0f;
}

TEST_F(GameMenuBackTest, BuildsEighteenSwayingTilesOnTheShineProgram) {
    ASSERT_EQ(back_->tiles().size(), 18u);
    // Six rows, 779 apart. Tiles 0 to 5 run through them from the top and tile 6 starts again at
    // 1558, which makes three runs of six.
    const float restYs[] = {1558, 779, 0, -779, -1558, -2337};
    for (std::size_t i = 0; i < 18; ++i) {
        GameMenuBack::BackSprite* tile = back_->tiles()[i];
        EXPECT_FLOAT_EQ(tile->restY(), restYs[i % 6]);
        EXPECT_EQ(tile->isFlippedY(), i % 2 == 1);
        EXPECT_EQ(tile->shaderState(), back_->shining().programState());
    }
    // Taking the clock now keeps the check independent of how many frames have run. The node's x,
    // for example, swings 64 either side of 488, from 424 to 552.
    const float clock = static_cast<float>(back_->clock());
    EXPECT_NEAR(back_->tileNode()->rotation(), std::cos(clock * 0.0666666f) * 16.0f, 1e-3f);
    EXPECT_NEAR(back_->tiles()[0]->positionY(), 1558.0f + std::sin(clock * 0.1666667f) * 256.0f, 1e-2f);
    EXPECT_NEAR(back_->tileNode()->positionX(), 360.0f + 128.0f + std::cos(clock * 0.1666667f) * 64.0f, 1e-2f);
}

TEST_F(GameMenuBackTest, FadesInFromBlackInAboutZeroPointSevenEightSeconds) {
    GLProgramStateFree* shine = back_->shining().programState();
    ASSERT_NE(shine, nullptr);
    // The first frame after entering ran one step: the fade factor is one step's worth.
    EXPECT_NEAR(back_->shining().fade, kStep * GameMenuBack::kFadeSpeed, 1e-4f);
    // Stops just short of the full fade, where the step must still be scheduled; on reaching 1 it
    // has to unschedule itself.
    frames(45);  // 0.77 s in
    EXPECT_LT(back_->shining().fade, 1.0f);
    EXPECT_TRUE(back_->isScheduled(&GameMenuBack::backBlackInStep));
    frames(2);   // 0.7833 s
    EXPECT_FLOAT_EQ(back_->shining().fade, 1.0f);
    EXPECT_FALSE(back_->isScheduled(&GameMenuBack::backBlackInStep));
    const float clock = static_cast<float>(back_->clock());
    // At full fade only the pulse is left, which moves between 1.0 and 1.48.
    EXPECT_NEAR(uniformFloat(shine, "_multiple"), std::sin(clock * 1.666667f) * 0.24f + 1.24f, 1e-4f);
}

TEST_F(GameMenuBackTest, WaveUniformsFollowTheStepFrameByFrame) {
    GLProgramStateFree* wave = back_->wave().programState();
    ASSERT_NE(wave, nullptr);
    EXPECT_NEAR(uniformFloat(wave, "scale"), 0.333333f, 1e-6f);
    EXPECT_FLOAT_EQ(uniformFloat(wave, "refraction"), 0.0f);
    EXPECT_NE(wave->uniform("u_normalMap"), nullptr);

    Wave::inputSpeed(6007.0f);  // saturate: both multiples at 5
    float time = back_->wave().timeAccumulator();
    float timeMultiple = Wave::timeMultiple;
    float offsetMultiple = Wave::offsetMultiple;
    for (int frame = 0; frame < 90; ++frame) {
        frames(1);
        // The order mirrors the wave step: the time multiple decays first and the time then
        // advances by the decayed value. In one frame of 1/60 s, 5 falls to about 4.972 and the
        // offset multiple, decaying twice as fast, to about 4.944. After 90 frames they stand near
        // 3.03 and 1.83, so neither has met its floor of 1.
        timeMultiple = std::max(1.0f, timeMultiple * (1.0f - kStep * 0.333333f));
        time += kStep * 0.0333333f * timeMultiple;
        offsetMultiple *= 1.0f - kStep * 0.666666f;
        const float expectedOffset = offsetMultiple < 1.0f ? Wave::kBaseOffset : offsetMultiple * Wave::kBaseOffset;
        if (offsetMultiple < 1.0f) offsetMultiple = 1.0f;
        const brisk::Vec2 shown = wave->uniform("time")->asVec2();
        // The uniform carries only the fraction of the accumulated time, the same in both
        // components.
        ASSERT_NEAR(shown.x, std::fmod(time, 1.0f), 1e-4f) << frame;
        ASSERT_FLOAT_EQ(shown.x, shown.y);
        ASSERT_NEAR(uniformFloat(wave, "offset"), expectedOffset, 1e-5f) << frame;
        ASSERT_FLOAT_EQ(Wave::offsetFinal, uniformFloat(wave, "offset"));
    }
    EXPECT_LT(Wave::timeMultiple, 5.0f);
}

TEST_F(GameMenuBackTest, BlackOutDrivesTheRippleAndDarkensToZero) {
    // One second completes the fade-in, so the black-out starts from a fade of 1 and the expected
    // values can be subtracted from that.
    seconds(1.0f);
    back_->backBlackOut();
    frames(1);
    EXPECT_NEAR(back_->blackOutMultiple(), 1.0f + kStep * GameMenuBack::kBlackOutGrowth, 1e-3f);
    frames(29);  // half a second
    EXPECT_NEAR(back_->blackOutMultiple(), 1.0f + 0.5f * GameMenuBack::kBlackOutGrowth, 0.05f);
    // The wave step decays the multiple once before the black-out step raises it again.
    EXPECT_NEAR(Wave::offsetMultiple, back_->blackOutMultiple(), 1e-4f);
    EXPECT_NEAR(back_->shining().fade, 1.0f - 0.5f * GameMenuBack::kFadeSpeed, 1e-3f);
    seconds(0.3f);  // past 0.78125 s: black
    EXPECT_FLOAT_EQ(back_->shining().fade, 0.0f);
    EXPECT_FLOAT_EQ(uniformFloat(back_->shining().programState(), "_multiple"), 0.0f);
}

TEST_F(GameMenuBackTest, TheNewestBackgroundKeepsTheInstance) {
    EXPECT_EQ(GameMenuBack::instance, back_);
    {
        brisk::Retained<GameMenuBack> second(GameMenuBack::create());
        EXPECT_EQ(GameMenuBack::instance, second.get());
        // The older background's departure must leave the pointer alone, since it already names
        // the newer one.
        back_->removeFromParent();  // the older one goes first
        EXPECT_EQ(GameMenuBack::instance, second.get());
    }
    frames(1);  // the drain pool lets go of the second one
    EXPECT_EQ(GameMenuBack::instance, nullptr);
}

TEST_F(GameMenuBackTest, DrawsTheWaterThroughTheCanvasAndFreesTheTilesOnExit) {
    seconds(1.0f);
    const brisk::Image frame = draw();
    keep(frame, "menu-back");
    // The tile picture is a blue backdrop: the whole screen shows it, never the clear colour.
    for (int y : {40, 640, 1240}) {
        for (int x : {20, 360, 700}) {
            const std::uint32_t rgba = at(frame, x, y);
            const int r = static_cast<int>(rgba >> 24), g = static_cast<int>((rgba >> 16) & 0xff),
                      b = static_cast<int>((rgba >> 8) & 0xff);
            EXPECT_GT(b, r) << x << "," << y;
            EXPECT_GT(b, 60) << x << "," << y;
            EXPECT_GE(g, 0);
        }
    }
    const std::string tilePath = GameIOTools::getInstance()->getCorrectFilePath(GameMenuBack::kTilePicture);
    // Checked before the removal, so that the null afterwards means a released texture and not a
    // path that never matched.
    ASSERT_NE(brisk::TextureStore::shared().textureForKey(tilePath), nullptr);
    back_->removeFromParent();
    EXPECT_EQ(brisk::TextureStore::shared().textureForKey(tilePath), nullptr);
}

}  // namespace
