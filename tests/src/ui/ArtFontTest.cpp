/*
 * Exercises fonts whose characters are atlas frames, and the label, rolling number and damage
 * digits drawn with them. A font is filled from a JSON file in the test package, from the frame
 * catalog or by hand with insertChar, then handed to a view whose child nodes, one per glyph
 * shown, are inspected. Frames come from the fixture, which also drops the shared font cache
 * around each test. Rolling and shining are driven by stepping the stage, at 60 frames to the
 * second.
 */
#include "ui/ArtFont.h"

#include <gtest/gtest.h>

#include <limits>

#include <string>
#include <vector>

#include "engine/render/ImageFrame.h"
#include "engine/render/Sprite.h"
#include "core/GLProgramStateFree.h"
#include "ui/ArtDamageView.h"
#include "ui/ArtFontCache.h"
#include "ui/ArtIntegerView.h"
#include "ui/ArtLabel.h"
#include "ui/KitEngine.h"
#include "tests/src/support/KitWorld.h"

namespace {

// Glyph frames: "narrow_0.png" is 20 points wide, "wide_0.png" 30, digits "num_<d>.png" 10 each.
class ArtFontTest : public kittest::KitWorld {
protected:
    void SetUp() override {
        KitWorld::SetUp();
        addAtlas("narrow", 20, 10, {0xff0000ffu});
        addAtlas("wide", 30, 10, {0xff00ff00u});
        // The colour list sets the number of frames: ten colours give "num_0.png" to "num_9.png",
        // one gives only "_0.png".
        addAtlas("num", 10, 10, std::vector<std::uint32_t>(10, 0xffffffffu));
        // The cache is one shared instance, so it is dropped before and after each test; a font
        // named "main" would otherwise carry over into the next one.
        ArtFontCache::destroyInstance();
    }
    void TearDown() override {
        ArtFontCache::destroyInstance();
        KitWorld::TearDown();
    }
    // Builds a font with glyphs for '0' to '9' only. The tests with negative numbers rely on it
    // having no glyph for the minus sign.
    ArtFont* digitFont() {
        ArtFont* font = ArtFont::create();
        for (int d = 0; d <= 9; ++d) {
            font->insertChar(static_cast<char>('0' + d), kit::frameByName("num_" + std::to_string(d) + ".png"));
        }
        return font;
    }
    // Reads the x of each child in child order, which is the order of the characters. A character
    // without a glyph has no entry, so the length of the result is checked along with the places.
    static std::vector<float> glyphXs(brisk::Node* label) {
        std::vector<float> xs;
        for (brisk::Node* child : label->children()) xs.push_back(child->positionX());
        return xs;
    }
};

TEST_F(ArtFontTest, FontFilesMapFirstBytesToCatalogFrames) {
    package().write("fonts/art.json",
                   R"({"ab": "narrow_0.png", "": "wide_0.png", "c": "missing.png", "d": 5, "e": "narrow_0.png", "e": "wide_0.png"})");
    ArtFont* font = ArtFont::create("fonts/art.json");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getFrame('a'), kit::frameByName("narrow_0.png"));
    EXPECT_EQ(font->getFrame('b'), nullptr);  // only the first byte of a name counts
    EXPECT_EQ(font->getFrame('c'), nullptr);
    EXPECT_EQ(font->getFrame('d'), nullptr);
    EXPECT_EQ(font->getFrame('e'), kit::frameByName("wide_0.png"));  // the later member wins
    // Only 'a' and 'e' are left: a frame the catalog does not know and a value that is not a
    // string add no glyph, and the repeated 'e' counts once.
    EXPECT_EQ(font->charCount(), 2u);
    EXPECT_EQ(ArtFont::create("fonts/none.json"), nullptr);
    package().write("fonts/broken.json", "not json");
    // Unlike a missing file, a file that does not parse still gives a font, an empty one. A
    // non-null result therefore does not prove that any glyph was loaded.
    ArtFont* broken = ArtFont::create("fonts/broken.json");
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->charCount(), 0u);
}

TEST_F(ArtFontTest, CacheLoadsListsRelativeToTheirFolder) {
    package().write("fonts/list/art.json", R"({"x": "narrow_0.png"})");
    package().write("fonts/list/fonts.json", R"({"main": "art.json", "gone": "none.json", "": "art.json", "empty": ""})");
    ArtFontCache* cache = ArtFontCache::getInstance();
    // "art.json" is looked up beside the list, as "fonts/list/art.json", not from the root of the
    // package.
    cache->preloadFontsByFile("fonts/list/fonts.json");
    ASSERT_NE(cache->getFont("main"), nullptr);
    EXPECT_EQ(cache->getFont("gone"), nullptr);
    EXPECT_EQ(cache->getFont("empty"), nullptr);
    ArtFont* other = ArtFont::create();
    cache->insertFont("main", other);
    EXPECT_EQ(cache->getFont("main"), other);
    // Inserting under a taken name replaces the font, but a null font is ignored and the former
    // one stays.
    cache->insertFont("main", nullptr);
    EXPECT_EQ(cache->getFont("main"), other);
    cache->removeFont("main");
    EXPECT_EQ(cache->getFont("main"), nullptr);
    // No expectation follows: the call only has to return when the list file is missing.
    cache->preloadFontsByFile("fonts/list/none.json");
}

TEST_F(ArtFontTest, LabelRowIsAlignedByItsFactor) {
    ArtFont* font = ArtFont::create();
    font->insertChar('n', kit::frameByName("narrow_0.png"));
    font->insertChar('w', kit::frameByName("wide_0.png"));
    const struct {
        float alignment;
        std::vector<float> xs;
    } cases[] = {{-0.5f, {-15, 10}}, {0.0f, {10, 35}}, {-1.0f, {-40, -15}}};
    for (const auto& c : cases) {
        ArtLabel* label = ArtLabel::create(font, c.alignment);
        ASSERT_NE(label, nullptr);
        scene()->addChild(label);
        label->setString("n?w");  // '?' has no glyph
        EXPECT_EQ(glyphXs(label), c.xs) << c.alignment;
    }
    // The cast picks the overload of create that takes a font, as a bare nullptr would not say
    // which one is meant.
    EXPECT_EQ(ArtLabel::create(static_cast<ArtFont*>(nullptr), 0.0f), nullptr);
}

TEST_F(ArtFontTest, LabelGlyphsTakeTheColourAndTheGreyState) {
    ArtFont* font = digitFont();
    ArtLabel* label = ArtLabel::create(font, 0.0f);
    scene()->addChild(label);
    label->setString("12");
    label->setColor(brisk::Rgb8(10, 20, 30));
    for (brisk::Node* glyph : label->children()) EXPECT_EQ(glyph->color(), brisk::Rgb8(10, 20, 30));
    label->viewGrey(true);
    // The grey state can be null, and then there is nothing to compare the glyphs with.
    if (ShiningObject::getGreyProgramState() != nullptr) {
        for (brisk::Node* glyph : label->children()) {
            EXPECT_EQ(static_cast<brisk::Sprite*>(glyph)->shaderState(), static_cast<brisk::ShaderState*>(ShiningObject::getGreyProgramState()));
        }
    }
    label->viewGrey(false);
    label->startShining(2.0f);
    stage().frames(10);
    EXPECT_NE(label->getLightMultiple(), 1.0f);
    // Holds the label past its removal, so that it can still be asked for its font.
    brisk::Retained<ArtLabel> kept(label);
    label->removeFromParent();
    EXPECT_EQ(label->getFont(), nullptr);  // a label that left the scene holds no font
}

TEST_F(ArtFontTest, IntegerViewRollsAndSlowsDown) {
    ArtIntegerView* view = ArtIntegerView::create(digitFont(), 0.0f);
    ASSERT_NE(view, nullptr);
    scene()->addChild(view);
    EXPECT_EQ(view->getString(), "0");
    view->rollingIntegerTo(2.0f, 100);
    stage().frames(60);
    // At half the time the roll has covered three quarters of its way, so 0 to 100 shows about 75;
    // an even pace would show 50.
    EXPECT_NEAR(view->getShownInteger(), 75, 1);
    // One frame more than the remaining 60, so that the end does not hang on how the frame times
    // add up.
    stage().frames(61);
    EXPECT_EQ(view->getString(), "100");
    EXPECT_FALSE(view->isRolling());
    view->setInteger(0);
    // A roll to the value already shown must leave it unchanged.
    view->rollingIntegerTo(1.0f, 0);
    stage().frames(30);
    EXPECT_EQ(view->getString(), "0");
    view->rollingIntegerTo(1.0f, -40);  // falling
    stage().frames(30);
    // Three quarters of the way from 0 to -40.
    EXPECT_NEAR(view->getShownInteger(), -30, 1);
    stage().frames(40);
    EXPECT_EQ(view->getString(), "-40");  // no glyph for the sign: shows only the digits' row
    EXPECT_EQ(view->childCount(), 2u);
}

// The shown value and the target may lie more than INT_MAX apart: the roll still runs their way and
// never leaves the int range.
TEST_F(ArtFontTest, IntegerViewRollsAcrossTheWholeIntRange) {
    ArtIntegerView* view = ArtIntegerView::create(digitFont(), 0.0f);
    ASSERT_NE(view, nullptr);
    scene()->addChild(view);
    constexpr int kLowest = std::numeric_limits<int>::min();
    constexpr int kHighest = std::numeric_limits<int>::max();
    for (const bool rising : {true, false}) {
        SCOPED_TRACE(rising ? "rising" : "falling");
        // The two ends lie 4294967295 apart, which does not fit an int, so a difference taken in
        // int would overflow.
        view->setInteger(rising ? kLowest : kHighest);
        view->rollingIntegerTo(1.0f, rising ? kHighest : kLowest);
        stage().frames(30);  // half-way, three quarters of the way there
        // A quarter of the span is still to go: rising, 2147483647 - 1073741823.75 gives about
        // 1073741823. The tolerance of 4e7 is a little under one per cent of the span.
        const double expected = rising ? kHighest - 0.25 * 4294967295.0 : kLowest + 0.25 * 4294967295.0;
        EXPECT_NEAR(view->getShownInteger(), expected, 4e7);
        stage().frames(40);
        EXPECT_EQ(view->getShownInteger(), rising ? kHighest : kLowest);
        EXPECT_FALSE(view->isRolling());
    }
}

TEST_F(ArtFontTest, DamageViewCentresItsDigitsInOneBatch) {
    brisk::ImageFrame* zero = kit::frameByName("num_0.png");
    ArtDamageView* view = ArtDamageView::create(digitFont(), zero->texture(), -15);
    ASSERT_NE(view, nullptr);
    scene()->addChild(view);
    // Only "15" has glyphs: two digits of 10 points make a row from -10 to 10, with centres at -5
    // and 5.
    EXPECT_EQ(glyphXs(view), (std::vector<float>{-5, 5}));
    view->setOpacity(100);
    view->setColor(brisk::Rgb8(1, 2, 3));
    // The opacity is passed on to the digits while the view itself stays at 255.
    EXPECT_EQ(view->opacity(), 255);
    for (brisk::Node* glyph : view->children()) {
        EXPECT_EQ(glyph->opacity(), 100);
        EXPECT_EQ(glyph->color(), brisk::Rgb8(1, 2, 3));
    }
}

TEST_F(ArtFontTest, DigitFontTakesTheDamageFramesFromTheCatalog) {
    // The digit font is static and may be left from an earlier test, in which case preloadFont
    // would keep it and not look at the frames added below.
    ArtDamageView::releaseFont();
    addAtlas("damage_0", 10, 10, std::vector<std::uint32_t>(9, 0xffffffffu));  // "damage_0_0.png" to _8: no 9
    ArtDamageView::preloadFont();
    ASSERT_NE(ArtDamageView::getDigitFont(), nullptr);
    EXPECT_EQ(ArtDamageView::getDigitFont()->charCount(), 9u);
    EXPECT_EQ(ArtDamageView::getDigitFont()->getFrame('9'), nullptr);
    ArtFont* first = ArtDamageView::getDigitFont();
    ArtDamageView::preloadFont();  // loaded once
    EXPECT_EQ(ArtDamageView::getDigitFont(), first);
    // The overload without a font and texture needs the bullet sheet. Without it the view still
    // exists but has no digits, so callers get no null to check for.
    ArtDamageView* withoutSheet = ArtDamageView::create(7);  // no "Skins/BulletSkins" in the package
    ASSERT_NE(withoutSheet, nullptr);
    EXPECT_EQ(withoutSheet->childCount(), 0u);
    ArtDamageView::releaseFont();
    EXPECT_EQ(ArtDamageView::getDigitFont(), nullptr);
}

}  // namespace
