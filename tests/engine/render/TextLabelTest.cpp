#include "engine/render/TextLabel.h"

#include "engine/base/Log.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace brisk::testing {
namespace {

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool isBlack(std::uint32_t c) { return (c >> 8) == 0; }
int red(std::uint32_t c) { return static_cast<int>(c >> 24); }
int green(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xff); }
int blue(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xff); }

class TextLabelTest : public RenderTest {};

TEST_F(TextLabelTest, MissingFontGivesNull) {
    LogCapture log;
    EXPECT_EQ(TextLabel::create("hi", "/nonexistent/font.ttf", 20), nullptr);
    EXPECT_TRUE(log.contains("font.ttf"));
    EXPECT_EQ(TextLabel::create("hi", TEST_SOURCE_DIR "/CMakeLists.txt", 20), nullptr);
}

TEST_F(TextLabelTest, ContentSizeFollowsFontMetricsAndLines) {
    Retained<TextLabel> label(TextLabel::create("Hello", kFont, 20));
    ASSERT_TRUE(label);
    FontFace* face = FontFace::get(kFont, 20);
    float lineHeight = face->lineHeight();
    EXPECT_FLOAT_EQ(label->contentSize().height, lineHeight);
    float oneLine = label->contentSize().width;
    EXPECT_GT(oneLine, 30.0f);

    label->setString("Hello\nHello");
    EXPECT_EQ(label->lineCount(), 2u);
    EXPECT_FLOAT_EQ(label->contentSize().width, oneLine);
    EXPECT_FLOAT_EQ(label->contentSize().height, 2 * lineHeight);

    // Wrapping between words once a line would pass the width; the box is then that wide.
    label->setString("Hello Hello Hello");
    label->setMaxLineWidth(oneLine * 1.5f);
    EXPECT_EQ(label->lineCount(), 3u);
    EXPECT_FLOAT_EQ(label->contentSize().width, oneLine * 1.5f);
    label->setMaxLineWidth(0);
    EXPECT_EQ(label->lineCount(), 1u);

    label->enableOutline(Rgba8::black(), 2);
    EXPECT_FLOAT_EQ(label->contentSize().height, lineHeight + 4);
    label->enableOutline(Rgba8::black(), 0);
    EXPECT_EQ(label->outlineSize(), 0);
    EXPECT_FLOAT_EQ(label->contentSize().height, lineHeight);
}

TEST_F(TextLabelTest, AlignmentMovesShortLines) {
    Retained<TextLabel> label(TextLabel::create("WWWW\nI", kFont, 16, 0, TextAlignment::Left));
    ASSERT_TRUE(label);
    label->setAnchorPoint({0, 0});
    auto leftmostInk = [&](TextAlignment alignment) {
        label->setAlignment(alignment);
        Image frame = drawFrame([&](Renderer& r) { label->visit(&r, Mat4::identity(), 0); });
        // The second line is the lower one: scan its middle row.
        int y = static_cast<int>(FontFace::get(kFont, 16)->lineHeight() * 0.5f);
        for (int x = 0; x < kFrame; ++x) {
            if (!isBlack(at(frame, x, y))) return x;
        }
        return -1;
    };
    int left = leftmostInk(TextAlignment::Left);
    int centre = leftmostInk(TextAlignment::Centre);
    int right = leftmostInk(TextAlignment::Right);
    EXPECT_GE(left, 0);
    EXPECT_GT(centre, left + 8);
    EXPECT_GT(right, centre + 8);
}

// The extent of the drawn pixels of a frame, in frame pixels from the lower left.
struct Ink {
    int left = -1, right = -1, bottom = -1, top = -1;
    float midX() const { return (left + right) * 0.5f; }
    float midY() const { return (bottom + top) * 0.5f; }
};

// A fixed box places the lines by both alignments: ink at the top, the middle or the bottom of the box,
// and at its left, centre or right; the content size is the box.
TEST_F(TextLabelTest, AFixedBoxPlacesTheTextByBothAlignments) {
    constexpr float kBox = 56.0f, kOrigin = 4.0f;
    Retained<TextLabel> label(TextLabel::create("I", kFont, 16));
    ASSERT_TRUE(label);
    label->setAnchorPoint({0, 0});
    label->setPosition({kOrigin, kOrigin});
    label->setDimensions({kBox, kBox});
    EXPECT_EQ(label->contentSize(), Size(kBox, kBox));
    auto inkOf = [&](TextAlignment h, TextVAlignment v) {
        label->setAlignment(h);
        label->setVerticalAlignment(v);
        Image frame = drawFrame([&](Renderer& r) { label->visit(&r, Mat4::identity(), 0); });
        Ink ink;
        for (int y = 0; y < kFrame; ++y) {
            for (int x = 0; x < kFrame; ++x) {
                if (isBlack(at(frame, x, y))) continue;
                if (ink.left < 0 || x < ink.left) ink.left = x;
                if (x > ink.right) ink.right = x;
                if (ink.bottom < 0) ink.bottom = y;
                ink.top = y;
            }
        }
        return ink;
    };
    const float lineHeight = FontFace::get(kFont, 16)->lineHeight();
    const float boxTop = kOrigin + kBox, boxMid = kOrigin + kBox * 0.5f;

    const Ink top = inkOf(TextAlignment::Left, TextVAlignment::Top);
    const Ink centre = inkOf(TextAlignment::Centre, TextVAlignment::Centre);
    const Ink bottom = inkOf(TextAlignment::Right, TextVAlignment::Bottom);
    ASSERT_GE(top.top, 0);
    ASSERT_GE(centre.top, 0);
    ASSERT_GE(bottom.top, 0);
    // Top: the line's box starts at the box's top edge; left: the stem stands near the left edge.
    EXPECT_LE(top.top, boxTop);
    EXPECT_GT(top.top, boxTop - lineHeight * 0.5f);
    EXPECT_LT(top.left, kOrigin + 6);
    // Bottom: the line's box ends at the box's bottom edge; right: the stem near the right edge.
    EXPECT_GE(bottom.bottom, kOrigin);
    EXPECT_LT(bottom.bottom, kOrigin + lineHeight * 0.5f);
    EXPECT_GT(bottom.right, kOrigin + kBox - 6);
    // Centre: halfway between the two, both ways, and about the box's middle.
    EXPECT_NEAR(centre.midY(), (top.midY() + bottom.midY()) * 0.5f, 1.0f);
    EXPECT_NEAR(centre.midX(), (top.midX() + bottom.midX()) * 0.5f, 1.0f);
    EXPECT_NEAR(centre.midY(), boxMid, lineHeight * 0.25f);

    // A side of 0 follows the text again.
    label->setDimensions({kBox, 0});
    EXPECT_EQ(label->contentSize(), Size(kBox, lineHeight));
}

// A white "I" with a red outline of 2 and a blue shadow moved (6, -6): across the stem's middle row the
// outline comes first, then the white stem, then the outline again, and the shadow sticks out right.
TEST_F(TextLabelTest, OutlineAndShadowPutTheirColoursAroundTheText) {
    Retained<TextLabel> label(TextLabel::create("I", kFont, 32));
    ASSERT_TRUE(label);
    label->setTextColor(Rgba8::white());
    label->enableOutline(Rgba8(255, 0, 0, 255), 2);
    label->enableShadow(Rgba8(0, 0, 255, 255), {6, -6}, 0);
    label->setAnchorPoint({0, 0});
    label->setPosition(10, 20);
    Image frame = drawFrame([&](Renderer& r) { label->visit(&r, Mat4::identity(), 0); });
    int y = 20 + static_cast<int>(label->contentSize().height * 0.5f);
    std::vector<std::uint32_t> row;
    for (int x = 0; x < kFrame; ++x) row.push_back(at(frame, x, y));
    int first = -1, last = -1, firstWhite = -1, lastWhite = -1;
    for (int x = 0; x < kFrame; ++x) {
        std::uint32_t c = row[static_cast<std::size_t>(x)];
        if (isBlack(c)) continue;
        if (first < 0) first = x;
        last = x;
        if (red(c) == 255 && green(c) == 255 && blue(c) == 255) {
            if (firstWhite < 0) firstWhite = x;
            lastWhite = x;
        }
    }
    ASSERT_GE(firstWhite, 0) << "no white stem";
    ASSERT_GT(lastWhite, firstWhite);
    // Just outside the stem: pure outline red.
    std::uint32_t leftOfStem = row[static_cast<std::size_t>(firstWhite - 2)];
    EXPECT_EQ(hex(leftOfStem), hex(rgba(255, 0, 0))) ;
    EXPECT_GE(firstWhite - first, 2);
    // Beyond the right outline: the shadow's blue.
    std::uint32_t rightmost = row[static_cast<std::size_t>(last - 1)];
    EXPECT_EQ(hex(rightmost), hex(rgba(0, 0, 255)));
    EXPECT_GT(last, lastWhite + 4);
    // The shadow does not show left of the text.
    for (int x = 0; x < firstWhite; ++x) {
        std::uint32_t c = row[static_cast<std::size_t>(x)];
        EXPECT_FALSE(blue(c) > red(c)) << x << " " << hex(c);
    }

    // Colours read back and change after creation.
    EXPECT_EQ(label->outlineColor(), Rgba8(255, 0, 0, 255));
    EXPECT_EQ(label->shadowColor(), Rgba8(0, 0, 255, 255));
    label->setOutlineColor(Rgba8(0, 255, 0, 255));
    label->setShadowColor(Rgba8(255, 255, 0, 255));
    Image changed = drawFrame([&](Renderer& r) { label->visit(&r, Mat4::identity(), 0); });
    EXPECT_EQ(hex(at(changed, firstWhite - 2, y)), hex(rgba(0, 255, 0)));
    EXPECT_EQ(hex(at(changed, last - 1, y)), hex(rgba(255, 255, 0)));
}

// Labels share the glyph quads they are drawn from: a label drawn twice and another after it each show
// their own glyphs, in their own colour, where they were visited.
TEST_F(TextLabelTest, LabelsDrawnSeveralTimesInOneFrameEachShowTheirOwnText) {
    Retained<TextLabel> first(TextLabel::create("I", kFont, 24));
    Retained<TextLabel> second(TextLabel::create("I", kFont, 24));
    ASSERT_TRUE(first && second);
    first->setTextColor(Rgba8(255, 0, 0, 255));
    second->setTextColor(Rgba8(0, 255, 0, 255));
    for (TextLabel* label : {first.get(), second.get()}) label->setAnchorPoint({0, 0});
    first->setPosition(4, 4);
    second->setPosition(40, 4);
    Image frame = drawFrame([&](Renderer& r) {
        first->visit(&r, Mat4::identity(), 0);
        first->visit(&r, Mat4::translation(0, 32), 0);
        second->visit(&r, Mat4::identity(), 0);
    });
    // Ink per quarter of the frame: left bottom and left top red only, right bottom green only.
    auto inkIn = [&](int x0, int x1, int y0, int y1) {
        int reds = 0, greens = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                std::uint32_t c = at(frame, x, y);
                if (red(c) > 128) ++reds;
                if (green(c) > 128) ++greens;
            }
        }
        return std::make_pair(reds, greens);
    };
    auto [bottomLeftRed, bottomLeftGreen] = inkIn(0, 32, 0, 32);
    auto [topLeftRed, topLeftGreen] = inkIn(0, 32, 32, 64);
    auto [bottomRightRed, bottomRightGreen] = inkIn(32, 64, 0, 32);
    EXPECT_GT(bottomLeftRed, 10);
    EXPECT_EQ(topLeftRed, bottomLeftRed) << "the second draw of the label shows the same glyph";
    EXPECT_GT(bottomRightGreen, 10);
    EXPECT_EQ(bottomLeftGreen + topLeftGreen + bottomRightRed, 0);
    EXPECT_EQ(inkIn(32, 64, 32, 64), std::make_pair(0, 0));
}

TEST_F(TextLabelTest, BlurredShadowSpreadsSoftly) {
    Retained<TextLabel> label(TextLabel::create("I", kFont, 32));
    ASSERT_TRUE(label);
    label->setAnchorPoint({0, 0});
    label->setPosition(10, 20);
    label->setTextColor(Rgba8(0, 0, 0, 0));
    label->enableShadow(Rgba8(255, 255, 255, 255), {0, 0}, 3);
    Image frame = drawFrame([&](Renderer& r) { label->visit(&r, Mat4::identity(), 0); });
    int y = 20 + static_cast<int>(label->contentSize().height * 0.5f);
    int partial = 0;
    for (int x = 0; x < kFrame; ++x) {
        int v = red(at(frame, x, y));
        if (v > 0 && v < 250) ++partial;
    }
    EXPECT_GE(partial, 4) << "a blurred edge fades over several pixels";
}

}  // namespace
}  // namespace brisk::testing
