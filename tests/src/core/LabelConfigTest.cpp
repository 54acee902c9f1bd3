/*
 * Checks the values a label style holds when built without arguments and when built from all nine.
 * The fields are compared directly, so a changed default shows up here.
 */
#include "core/LabelConfig.h"

#include <gtest/gtest.h>

namespace {

TEST(LabelConfig, DefaultStyleIsWhiteAlmonte24WithoutOutlineOrShadow) {
    const LabelConfig style;
    EXPECT_EQ(style.font.fontFilePath, "fonts/almonte.ttf");
    EXPECT_EQ(style.font.fontSize, 24.0f);
    EXPECT_EQ(style.fontSize, 24);
    EXPECT_EQ(style.textColor, brisk::Rgba8(255, 255, 255, 255));
    EXPECT_EQ(style.outlineColor, brisk::Rgba8(0, 0, 0, 255));
    // A size of -1 goes with hasOutline() being false, while the size 3 in the next test makes it
    // true.
    EXPECT_EQ(style.outlineSize, -1);
    EXPECT_FALSE(style.hasOutline());
    EXPECT_FALSE(style.shadow);
    EXPECT_EQ(style.shadowColor, brisk::Rgba8(0, 0, 0, 255));
    EXPECT_EQ(style.shadowOffset, brisk::Size(0, 0));
    EXPECT_EQ(style.shadowBlurRadius, 0);
    // Passing the defaults by hand must give a style equal to the default-constructed one.
    EXPECT_EQ(style, LabelConfig("fonts/almonte.ttf", 24, brisk::Rgba8::white(), brisk::Rgba8::black(), -1, false,
                                 brisk::Rgba8::black(), brisk::Size(), 0));
}

TEST(LabelConfig, FontDescriptionTakesPathAndSizeWithPlainDefaults) {
    const LabelConfig style("fonts/title.ttf", 40, brisk::Rgba8(1, 2, 3, 4), brisk::Rgba8(5, 6, 7, 8), 3, false,
                            brisk::Rgba8(9, 10, 11, 12), brisk::Size(2, -2), 5);
    // Only path and size are set, so the equality also holds the other compared font fields to
    // their defaults.
    LabelConfig::FontDescription expected;
    expected.fontFilePath = "fonts/title.ttf";
    expected.fontSize = 40.0f;
    EXPECT_EQ(style.font, expected);
    EXPECT_TRUE(style.hasOutline());
    // Without the shadow flag the shadow fields are kept as given (and have no effect on a label).
    EXPECT_EQ(style.shadowColor, brisk::Rgba8(9, 10, 11, 12));
    EXPECT_EQ(style.shadowOffset, brisk::Size(2, -2));
    EXPECT_EQ(style.shadowBlurRadius, 5);
}

}  // namespace
