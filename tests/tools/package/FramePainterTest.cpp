/*
 * Tests the generators that turn JSON recipes into package content: a painter that yields RGBA
 * pixels and a synthesizer that yields WAV bytes, along with the evaluator for numbers written as
 * arithmetic. Good recipes are checked by size and content. Bad ones must return false with an
 * exact message, so rewording an error means changing the tables here too.
 */
#include "tools/package/FramePainter.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/package/SoundSynth.h"

namespace {

FramePainter& painter() {
    // Built on the first call and then shared, so the font is opened once for all painter tests.
    static FramePainter shared(std::string(PACKAGE_FONT_DIR) + "/DejaVuSans-Bold.ttf");
    return shared;
}

TEST(FramePainterTest, NumbersAreDecimalsOrArithmetic) {
    // Multiplication and division bind tighter than minus, and a sign may follow an operator.
    // Division by zero is refused instead of giving infinity, and so is text left over after a
    // complete number, as in "4 4".
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {{"3*22.5", true, 67.5}, {"(2+1)/8", true, 0.375}, {"1-4/6", true, 1.0 - 4.0 / 6.0}, {"-2*-3", true, 6},
                 {"7%4", true, 3},       {" 12 ", true, 12},          {"3*", false, 0},            {"1/0", false, 0},
                 {"(1+2", false, 0},     {"", false, 0},              {"4 4", false, 0},           {"{i}/8", false, 0}};
    for (const auto& c : cases) {
        double value = 0;
        EXPECT_EQ(evaluateExpression(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
}

TEST(FramePainterTest, DrawsEveryShapeAndRefusesBadRecipes) {
    // Stops here if the painter could not be set up, before each shape fails in turn.
    ASSERT_TRUE(painter().ready());
    for (const std::string& shape : FramePainter::shapes()) {
        rapidjson::Document recipe;
        // The same text and phase go to each shape, so a shape has to put up with known keys it
        // has no use for. The phase is a string, which sends it through the evaluator.
        recipe.Parse(("{\"shape\": \"" + shape + "\", \"text\": \"Ab\", \"phase\": \"1/3\"}").c_str());
        Picture picture;
        std::string error;
        ASSERT_TRUE(painter().paint(recipe, 48, 40, picture, error)) << shape << ": " << error;
        EXPECT_EQ(picture.width, 48);
        EXPECT_EQ(picture.rgba.size(), 48u * 40u * 4u);
        // Counts pixels that are not fully transparent; more than 20 of the 1920 are needed, so a
        // shape that paints nothing is caught.
        int visible = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 48; ++x) visible += picture.alphaAt(x, y) > 0 ? 1 : 0;
        }
        EXPECT_GT(visible, 20) << shape << " draws next to nothing";
    }
    // The key is spelt "color" although the messages say "colour", so the third entry fails as an
    // unknown key and not for its value. "#ffzzff" has the right length but holds letters that are
    // not hex digits.
    const struct {
        const char* recipe;
        const char* error;
    } bad[] = {
        {R"({"shape": "blob"})", "unknown shape 'blob'"},
        {R"({"color": "#ffffff"})", "a recipe is an object with a 'shape'"},
        {R"({"shape": "circle", "colour": "#ffffff"})", "unknown recipe key 'colour'"},
        {R"({"shape": "circle", "color": "#ffzzff"})", "bad colour in 'color'"},
        {R"({"shape": "circle", "color": "red"})", "bad colour in 'color'"},
        {R"({"shape": "bucket", "angle": "3*"})", "'angle' is not a number"},
        {R"({"shape": "monster", "points": [[1, 2], [3]]})", "'points' must be an array of [x, y]"},
        {R"({"shape": "text", "text": 5})", "'text' must be a string"},
    };
    for (const auto& c : bad) {
        rapidjson::Document recipe;
        recipe.Parse(c.recipe);
        Picture picture;
        std::string error;
        EXPECT_FALSE(painter().paint(recipe, 32, 32, picture, error)) << c.recipe;
        EXPECT_EQ(error, c.error) << c.recipe;
    }
}

TEST(FramePainterTest, SameRecipeSamePixels) {
    rapidjson::Document recipe;
    recipe.Parse(R"({"shape": "panel", "color": "hue:200", "text": "GO"})");
    // Two pictures from one painter, so anything left over from the first drawing would show up in
    // the second.
    Picture a, b;
    std::string error;
    ASSERT_TRUE(painter().paint(recipe, 120, 60, a, error));
    ASSERT_TRUE(painter().paint(recipe, 120, 60, b, error));
    EXPECT_TRUE(a.rgba == b.rgba);
}

TEST(SoundSynthTest, WavesLastTheirNotesAndBadRecipesAreRefused) {
    rapidjson::Document recipe;
    recipe.Parse(R"({"wave": "square", "repeat": 2, "notes": [[440, 100], [0, 50], [660, 50, 990]]})");
    std::vector<std::uint8_t> wav;
    std::string error;
    ASSERT_TRUE(SoundSynth::render(recipe, wav, error)) << error;
    // One pass is a 100 ms tone, a 50 ms rest (frequency 0) and a 50 ms glide from 660 to 990 Hz.
    // That makes a tenth and two twentieths of a second, played twice.
    const std::size_t samples = 2 * (SoundSynth::kSampleRate / 10 + SoundSynth::kSampleRate / 20 * 2);
    // A 44-byte WAV header, then two bytes for each sample.
    EXPECT_EQ(wav.size(), 44 + samples * 2);
    // A rest may have frequency 0, but no note may have length 0. The last entry asks for 70
    // seconds, which is over the limit on length.
    const struct {
        const char* recipe;
        const char* error;
    } bad[] = {
        {R"({"notes": []})", "a sound recipe needs a non-empty 'notes' array"},
        {R"({"wave": "organ", "notes": [[440, 10]]})", "unknown wave 'organ'"},
        {R"({"notes": [[440]]})", "a note is [Hz, ms] or [Hz, ms, end Hz]"},
        {R"({"notes": [[440, 0]]})", "a note needs a positive length and frequencies of 0 or more"},
        {R"({"volume": 2.0, "notes": [[440, 10]]})", "'volume' must lie in (0, 1] and 'repeat' be at least 1"},
        {R"({"notes": [[440, 70000]]})", "the sound is longer than the limit"},
    };
    for (const auto& c : bad) {
        rapidjson::Document d;
        d.Parse(c.recipe);
        EXPECT_FALSE(SoundSynth::render(d, wav, error)) << c.recipe;
        EXPECT_EQ(error, c.error) << c.recipe;
    }
}

}  // namespace
