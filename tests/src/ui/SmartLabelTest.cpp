/*
 * Checks the label that takes its style and text from the text controller and recolours itself for
 * grey, brightness, pulses and flashes. These looks are worked out from stored base colours, which
 * setTextColor() changes, so one look does not build on another and the plain colours can be
 * brought back. The number views set their string at once and then change it as the stage steps
 * frames. The tests therefore check the first string before stepping and the later ones after
 * known amounts of time.
 */
#include "ui/SmartLabel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "tests/src/support/KitWorld.h"

namespace {

using brisk::Rgba8;

class SmartLabelTest : public kittest::KitWorld {
protected:
    // Adds the label to the scene so that stepped frames reach it. A null from create() is passed
    // on, and the caller has to check for it.
    SmartLabel* shown(const std::string& style, const std::string& key) {
        SmartLabel* label = SmartLabel::create(style, key);
        if (label != nullptr) scene()->addChild(label);
        return label;
    }
};

TEST_F(SmartLabelTest, StyleAndTextComeFromTheTextController) {
    SmartLabel* label = shown("caption", "play");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->string(), "Play");
    EXPECT_EQ(label->textColor(), Rgba8(255, 255, 255, 255));
    EXPECT_EQ(label->outlineColor(), Rgba8(0, 0, 0, 255));
    EXPECT_EQ(label->outlineSize(), 2);
    EXPECT_TRUE(label->isShadowEnabled());
    EXPECT_EQ(label->shadowColor(), Rgba8(100, 100, 100, 255));
    EXPECT_EQ(label->alignment(), brisk::TextAlignment::Centre);
    EXPECT_GT(label->contentSize().width, 0.0f);
    label->setText("shop");
    EXPECT_EQ(label->string(), "Shop");
    // The text controller hands back an unknown tag as its own text, so the label shows the key
    // instead of staying empty.
    label->setText("no_text_for_this");
    EXPECT_EQ(label->string(), "no_text_for_this");
}

TEST_F(SmartLabelTest, MissingFontFailsTheLabel) {
    EXPECT_EQ(SmartLabel::create("broken", "play"), nullptr);
    EXPECT_NE(SmartLabel::create("no_such_style", "play"), nullptr) << "an unknown style is the default one";
}

TEST_F(SmartLabelTest, GreyWorksFromTheBaseColoursAndComesBackExactly) {
    SmartLabel* label = shown("caption", "play");
    label->viewGrey(true);
    // White and black are already greys, so the style's own colours cannot show the change; the
    // colour set next can.
    EXPECT_EQ(label->textColor(), Rgba8(255, 255, 255, 255));
    EXPECT_EQ(label->outlineColor(), Rgba8(0, 0, 0, 255));
    // This becomes the new base. The second viewGrey(true) computes its level from it, and
    // viewGrey(false) returns exactly to it.
    label->setTextColor(Rgba8(200, 100, 0, 255));
    label->viewGrey(true);
    // 0.299 * 200 + 0.587 * 100 = 118.5: level 118 or 119 after rounding of 8-bit channels.
    EXPECT_NEAR(label->textColor().r, 119, 1);
    EXPECT_EQ(label->textColor().r, label->textColor().b);
    EXPECT_EQ(label->shadowColor(), Rgba8(100, 100, 100, 255)) << "grey leaves the shadow alone";
    label->viewGrey(false);
    EXPECT_EQ(label->textColor(), Rgba8(200, 100, 0, 255));
    EXPECT_EQ(label->outlineColor(), Rgba8(0, 0, 0, 255));
}

TEST_F(SmartLabelTest, BrightnessRecoloursTextOutlineAndShadowButNotTheBases) {
    SmartLabel* label = shown("plain", "play");
    EXPECT_EQ(label->getBaseShadowColor(), brisk::RgbaF(0, 0, 0, 0)) << "no shadow in the style";
    label->setTextColor(Rgba8(100, 50, 200, 255));
    label->setLightMultiple(1.6f);
    // Blue would be 200 * 1.6 = 320 and is held at 255. Going back to a multiple of 1 still gives
    // 200, because the capped value is never used as a source.
    EXPECT_EQ(label->textColor(), Rgba8(160, 80, 255, 255)) << "each channel capped";
    EXPECT_EQ(label->shadowColor().r, 0);
    label->setLightMultiple(1.0f);
    EXPECT_EQ(label->textColor(), Rgba8(100, 50, 200, 255));
}

TEST_F(SmartLabelTest, PulseSwingsBetweenTheColourAndItsBrightest) {
    SmartLabel* label = shown("plain", "play");
    label->setTextColor(Rgba8(100, 0, 0, 255));
    label->startShining(3.0f);
    int lowest = 255;
    int highest = 0;
    // One cycle at speed 3 takes 2 * pi / 3, about 2.09 seconds, and 130 frames last about 2.17,
    // so both ends of the swing are passed.
    for (int frame = 0; frame < 130; ++frame) {
        stage().frames(1, 1.0f / 60.0f);
        lowest = std::min<int>(lowest, label->textColor().r);
        highest = std::max<int>(highest, label->textColor().r);
        if (frame == 0) {
            EXPECT_NEAR(label->getLightMultiple(), 1.0f, 0.01f) << "the sine pulse starts low";
        }
    }
    // The swing runs from 100 to 100 * 1.6 = 160. Frames need not fall exactly on the extremes, so
    // one level of slack is left on the inner side of each.
    EXPECT_LE(lowest, 101);
    EXPECT_GE(highest, 159);
    EXPECT_LE(highest, 160);
    EXPECT_EQ(label->getBaseTextColor(), brisk::RgbaF(Rgba8(100, 0, 0, 255)));
}

TEST_F(SmartLabelTest, NumbersShowTheirSignAndSuffix) {
    SmartLabel* label = shown("plain", "play");
    label->viewNumber(-5, " left");
    EXPECT_EQ(label->string(), "-5 left");
    label->viewNumber(1234567, "");
    EXPECT_EQ(label->string(), "1234567");
}

// One row of the counting table. A row with a single string steps no frames and only checks what
// the call itself leaves behind.
struct CountCase {
    const char* name;
    // Their difference may not fit an int: over the whole range it is 4294967295.
    int from, to;
    float duration, dt;
    std::vector<std::string> shown;  // at once, then after each frame
    bool countingAtEnd;
};

class CountSteps : public SmartLabelTest, public ::testing::WithParamInterface<CountCase> {};

// The value moves linearly and is cut toward zero for display. From 0 to 100 in 1.6 seconds it
// gains 62.5 a second, so the first frame of 0.1 holds 6.25 and shows 6. From 10 to 0 in one
// second, a frame of 0.25 holds 7.5 and shows 7.
TEST_P(CountSteps, LinearCountTable) {
    const CountCase& c = GetParam();
    SmartLabel* label = shown("plain", "play");
    label->runNumberView(c.from, c.to, c.duration, "%");
    // With a duration of zero or less this is already the final number, since there is no time to
    // count over.
    EXPECT_EQ(label->string(), c.shown.front());
    for (std::size_t i = 1; i < c.shown.size(); ++i) {
        stage().frames(1, c.dt);
        if (!c.shown[i].empty()) {
            // Halfway across the whole int range the value is -2147483648 + 2147483647.5 = -0.5,
            // which is cut to 0.
            EXPECT_EQ(label->string(), c.shown[i]) << "after frame " << i;
        }
    }
    // In the row still_counting two of ten seconds have passed, so the count must report that it
    // is running. The other rows have reached their end.
    EXPECT_EQ(label->isCounting(), c.countingAtEnd);
}

// Empty entries are frames whose value lies on a rounding edge and is not checked.
INSTANTIATE_TEST_SUITE_P(
    Table, CountSteps,
    ::testing::Values(
        CountCase{"up_by_62_5_a_second", 0, 100, 1.6f, 0.1f,
                  {"0%", "6%", "12%", "18%", "", "31%", "37%", "43%", "", "56%", "62%", "68%", "", "81%", "87%",
                   "93%", "", "100%"},
                  false},
        CountCase{"down_cut_toward_zero", 10, 0, 1.0f, 0.25f, {"10%", "7%", "5%", "2%", "0%", "0%"}, false},
        CountCase{"zero_duration_ends_at_once", 3, 42, 0.0f, 0.1f, {"42%", "42%"}, false},
        CountCase{"negative_duration_ends_at_once", 3, 42, -1.0f, 0.1f, {"42%"}, false},
        CountCase{"still_counting", 0, 10, 10.0f, 1.0f, {"0%", "1%", "2%"}, true},
        // Values a float cannot hold exactly: counted wide, never converted out of the int range.
        CountCase{"near_the_top", 2147483547, 2147483647, 1.0f, 0.5f, {"2147483547%", "2147483597%", "2147483647%", "2147483647%"},
                  false},
        CountCase{"across_the_whole_range", -2147483647 - 1, 2147483647, 1.0f, 0.5f,
                  {"-2147483648%", "0%", "2147483647%", "2147483647%"}, false}),
    [](const ::testing::TestParamInfo<CountCase>& c) { return std::string(c.param.name); });

TEST_F(SmartLabelTest, ANewCountReplacesTheRunningOne) {
    SmartLabel* label = shown("plain", "play");
    label->runNumberView(0, 100, 1.0f, "");
    label->runNumberView(500, 600, 1.0f, "");
    // Half of the second count gives 500 + 50. The first count, had it gone on, would be writing
    // 50 into the same label.
    stage().frames(1, 0.5f);
    EXPECT_EQ(label->string(), "550");
}

TEST_F(SmartLabelTest, RandomCountStaysBetweenItsNumbersThenShowsTheLarger) {
    // A fixed seed makes the random numbers the same in each run.
    brisk::Random::seed(3);
    SmartLabel* label = shown("plain", "play");
    // The larger number comes first here, so the range has to hold whichever way round the two are
    // given.
    label->jumpNumberView(9, 2, 0.5f, "x");
    EXPECT_EQ(label->string(), "9x");
    // Four frames reach 0.4 of 0.5 seconds, so the count is still running at each check.
    for (int i = 0; i < 4; ++i) {
        stage().frames(1, 0.1f);
        // stoi() reads the leading digits and stops at the suffix.
        const int value = std::stoi(label->string());
        EXPECT_GE(value, 2);
        EXPECT_LE(value, 9);
    }
    // Two more frames bring the time to 0.6 seconds, past the end, where the larger number must
    // stay.
    stage().frames(2, 0.1f);
    EXPECT_EQ(label->string(), "9x");
    EXPECT_FALSE(label->isCounting());
}

TEST_F(SmartLabelTest, FlashRecoloursWithoutTouchingTheBases) {
    SmartLabel* label = shown("plain", "play");
    label->setTextColor(Rgba8(100, 100, 100, 255));
    // The flash starts at 100 * 2 = 200. Halfway through its half second the multiple is 1.5,
    // which gives 150; working from the colour on show instead of the base would give 300.
    label->sharkOnce(0.5f, 2.0f);
    EXPECT_EQ(label->textColor(), Rgba8(200, 200, 200, 255));
    stage().frames(1, 0.25f);
    EXPECT_EQ(label->textColor(), Rgba8(150, 150, 150, 255));
    stage().frames(1, 0.25f);
    EXPECT_EQ(label->textColor(), Rgba8(100, 100, 100, 255));
}

}  // namespace
