/*
 * Tests the label on its own: styling from a setting, texts by format and by id, numbers that
 * count frame by frame, the thousands unit and shrinking to a fixed width. shown() creates a label
 * and puts it in the scene, because counting moves on with the frames the stage runs. Text files
 * are written into the test package before the label asks for them, and expected texts are
 * compared exactly.
 */
#include "platform/NimbelLabel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LanguageManager.h"
#include "tests/src/support/KitWorld.h"

namespace {

class NimbelLabelTest : public kittest::KitWorld {
protected:
    void SetUp() override {
        KitWorld::SetUp();
        LanguageManager::getInstance()->setLanguage("");
        setting.fontFile = "fonts/almonte.ttf";
    }
    NimbelLabel* shown() {
        NimbelLabel* label = NimbelLabel::create(setting);
        if (label != nullptr) scene()->addChild(label);
        return label;
    }
    // The texts the label shows on each of `frames` frames.
    std::vector<std::string> countFrames(NimbelLabel* label, int frames) {
        // Runs a frame first and reads after it, and ends early once the count has stopped. The
        // list therefore shows the steps and also how many frames the count took.
        std::vector<std::string> seen;
        for (int i = 0; i < frames && label->isCounting(); ++i) {
            stage().frames(1);
            seen.push_back(label->string());
        }
        return seen;
    }
    NimbelLabelSetting setting;
};

TEST_F(NimbelLabelTest, DefaultSettingAndAMissingFont) {
    NimbelLabelSetting defaults;
    EXPECT_EQ(defaults.fontFile, "ui/cfont_light.ttf");
    EXPECT_EQ(defaults.fontSize, 28.0f);
    EXPECT_EQ(defaults.textColor, brisk::Rgba8::white());
    EXPECT_EQ(NimbelLabel::create(defaults), nullptr);  // the package has no such font
    NimbelLabel* label = shown();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->outlineSize(), 0);
    EXPECT_FALSE(label->isShadowEnabled());
}

TEST_F(NimbelLabelTest, SettingsApplyShadowOutlineAndLineWidth) {
    NimbelLabel* label = shown();
    NimbelLabelSetting styled = setting;
    styled.textColor = brisk::Rgba8(255, 0, 0, 255);
    styled.shadowOffset = brisk::Size(2, -2);
    styled.shadowColor = brisk::Rgba8(10, 20, 30, 255);
    styled.outlineSize = 3;
    styled.outlineColor = brisk::Rgba8(0, 0, 255, 255);
    styled.dimensions = brisk::Size(200, 50);
    // Alignments are plain numbers in the setting: 1 across means centre and 2 down means bottom.
    // The box width also becomes the line width.
    styled.hAlignment = 1;
    styled.vAlignment = 2;
    styled.fontSize = 40;
    label->setWithSetting(styled);
    EXPECT_EQ(label->textColor(), brisk::Rgba8(255, 0, 0, 255));
    EXPECT_TRUE(label->isShadowEnabled());
    EXPECT_EQ(label->shadowColor(), brisk::Rgba8(10, 20, 30, 255));
    EXPECT_EQ(label->outlineSize(), 3);
    EXPECT_EQ(label->maxLineWidth(), 200.0f);
    EXPECT_EQ(label->alignment(), brisk::TextAlignment::Centre);
    EXPECT_EQ(label->verticalAlignment(), brisk::TextVAlignment::Bottom);
    EXPECT_EQ(label->contentSize(), brisk::Size(200, 50));
    EXPECT_EQ(label->fontSize(), 40.0f);
    EXPECT_EQ(label->getLabelSetting().outlineSize, 3);

    label->setFontSize(12);
    EXPECT_EQ(label->fontSize(), 12.0f);
    // setFontSize changes the label but not the stored setting, which keeps its 40.
    EXPECT_EQ(label->getLabelSetting().fontSize, 40.0f);
    styled.shadowOffset = brisk::Size();
    label->setWithSetting(styled);
    EXPECT_FALSE(label->isShadowEnabled());

    // A side of the box changes only with the setting's own; the lines stay bounded by the width.
    styled.dimensions = brisk::Size(200, 120);
    label->setWithSetting(styled);
    EXPECT_EQ(label->contentSize(), brisk::Size(200, 120));
    styled.dimensions = brisk::Size(150, 120);
    label->setWithSetting(styled);
    EXPECT_EQ(label->contentSize(), brisk::Size(150, 120));
    EXPECT_EQ(label->maxLineWidth(), 150.0f);
}

TEST_F(NimbelLabelTest, TemplateFormatter) {
    using Arg = NimbelLabel::FormatArgument;
    const auto integer = [](int v) { Arg a; a.integer = v; return a; };
    const auto number = [](double v) { Arg a; a.kind = Arg::Kind::Number; a.number = v; return a; };
    const auto text = [](const char* v) { Arg a; a.kind = Arg::Kind::Text; a.text = v; return a; };
    // Numbers print with six significant digits, so 1.0 / 3.0 gives 0.333333 and 1234567.0 gives
    // 1.23457e+06. A double percent sign stays double, a single one at the end is dropped, and a
    // placeholder with an unknown letter is kept without using up an argument.
    const struct {
        const char* format;
        std::vector<Arg> arguments;
        const char* result;
    } cases[] = {
        {"%d coins", {integer(-12)}, "-12 coins"},
        {"%f and %f", {number(2.5), number(1.0 / 3.0)}, "2.5 and 0.333333"},
        {"%f", {number(1234567.0)}, "1.23457e+06"},
        {"hi %s!", {text("Ann")}, "hi Ann!"},
        {"100%% sure", {}, "100%% sure"},
        {"ends with %", {}, "ends with "},
        {"%x stays, %d takes", {integer(4)}, "%x stays, 4 takes"},
        // More placeholders than arguments (a template from a language file): the rest print as they stand.
        {"%d of %d by %s", {integer(1)}, "1 of %d by %s"},
        // An argument of the wrong kind does not feed the placeholder.
        {"%s then %d", {integer(3)}, "%s then 3"},
        {"%f", {integer(3)}, "3"},
    };
    for (const auto& c : cases) EXPECT_EQ(NimbelLabel::formatText(c.format, c.arguments), c.result) << c.format;
}

TEST_F(NimbelLabelTest, TextsByIdAndFormattedTexts) {
    package().write("text/score.atx", "Score %d of %d");
    package().write("text/title.atx", "Title");
    NimbelLabel* label = shown();
    label->setStringWithID("title");
    EXPECT_EQ(label->string(), "Title");
    EXPECT_EQ(label->getNowStringID(), "title");
    label->setStringWithFormat("%s: %d", "lives", 3);
    EXPECT_EQ(label->string(), "lives: 3");
    // A formatted text leaves the last id in place, so the id need not match what is shown.
    EXPECT_EQ(label->getNowStringID(), "title");
    label->setStringWithIDWithFormat("score", 7);  // the file's template wants two numbers; one was given
    EXPECT_EQ(label->string(), "Score 7 of %d");
    EXPECT_EQ(label->getNowStringID(), "score");
    label->setStringWithID("missing");
    EXPECT_EQ(label->string(), "");
}

TEST_F(NimbelLabelTest, CountingStepsPerFrame) {
    NimbelLabel* label = shown();
    label->setIntValueInStep(100);
    EXPECT_EQ(label->string(), "");  // nothing before the next frame
    // The values fit a step of a fifth of the remaining gap, fraction dropped, plus one. From 0
    // the gap of 100 gives 20 + 1 = 21, then the gap of 79 gives 15 + 1 = 16 and so 37. The plus
    // one lets the count reach its end, as a fifth of a gap under 5 is cut to 0.
    EXPECT_EQ(countFrames(label, 40), (std::vector<std::string>{"21", "37", "50", "61", "69", "76", "81", "85", "89",
                                                                "92", "94", "96", "97", "98", "99", "100"}));
    label->setIntValueInStep(0);
    EXPECT_EQ(countFrames(label, 40), (std::vector<std::string>{"79", "63", "50", "39", "31", "24", "19", "15", "11",
                                                                "8", "6", "4", "3", "2", "1", "0"}));
    label->setIntValue(0);
    label->setIntValueInStep(7);
    EXPECT_EQ(countFrames(label, 40), (std::vector<std::string>{"2", "4", "5", "6", "7"}));
    label->setIntValueInStep(7);  // already shown: shown again next frame, then stops
    EXPECT_EQ(countFrames(label, 40), (std::vector<std::string>{"7"}));
    // With speed 0 the whole gap is closed in one frame.
    label->setOneStepChangeValueSpeed(0);
    label->setIntValueInStep(5000);
    EXPECT_EQ(countFrames(label, 40), (std::vector<std::string>{"5000"}));
}

TEST_F(NimbelLabelTest, SettingATextStopsTheCount) {
    NimbelLabel* label = shown();
    label->setIntValueInStep(100);
    stage().frames(1);
    label->setString("stop");
    EXPECT_FALSE(label->isCounting());
    // One more frame, to see that no late counting step overwrites the text.
    stage().frames(1);
    EXPECT_EQ(label->string(), "stop");
}

TEST_F(NimbelLabelTest, ThousandsUnit) {
    NimbelLabel* label = shown();
    label->setKiloUnitEnabled(true, 10000);
    // From the limit of 10000 on, the value is divided by 1000 and the rest cut, not rounded:
    // 12345 gives 12k and 999999 gives 999k. A negative value is below the limit and prints in
    // full.
    const struct {
        int value;
        const char* text;
    } cases[] = {{9999, "9999"}, {10000, "10k"}, {12345, "12k"}, {999999, "999k"}, {-50000, "-50000"}};
    for (const auto& c : cases) {
        label->setIntValue(c.value);
        EXPECT_EQ(label->string(), c.text);
    }
    EXPECT_EQ(label->getIntValue(), -50000);
}

TEST_F(NimbelLabelTest, FixedWidthShrinksToFitAndRestores) {
    NimbelLabel* label = shown();
    label->setString("a fairly long line of text");
    const float natural = label->contentSize().width;
    ASSERT_GT(natural, 100.0f);
    label->setFixedWidth(100.0f);
    // contentSize() leaves the scale out, so scale times natural width must be 100; a natural
    // width of 250 would give a scale of 0.4. The base scale stays 1 and is what shorter texts
    // return to.
    EXPECT_FLOAT_EQ(label->scaleX() * natural, 100.0f);
    EXPECT_EQ(label->getBaseScale(), 1.0f);
    label->setString("ab");
    EXPECT_EQ(label->scaleX(), 1.0f);  // fits at the base scale
    label->setString("a fairly long line of text");
    label->setFixedWidth(0.0f);
    EXPECT_EQ(label->scaleX(), 1.0f);
    label->setFixedWidth(100.0f);
    label->setScale(2.0f);
    EXPECT_EQ(label->scaleX(), 2.0f);  // exactly the new scale until the next refit
    // A width of zero or less lifts the limit and brings back the base scale, by now 2.
    label->setFixedWidth(-1.0f);
    EXPECT_FLOAT_EQ(label->scaleX(), 2.0f);
}

}  // namespace
