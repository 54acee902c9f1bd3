#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/math/Rect.h"
#include "engine/render/Image.h"
#include "tests/src/support/GameScene.h"

namespace brisk {
class Node;
class TextLabel;
}  // namespace brisk

namespace testsupport {

// What a player can read of the running scene, checked on its drawn frame. Every visible text (a
// `brisk::TextLabel` the last frame visited, not see-through, with ink on the screen):
// - lies inside the screen and inside the picture that holds it (its nearest ancestor that draws one),
//   and says something other than every other text on that picture;
// - lies wholly on, or wholly off, each picture of its layer drawn under it;
// - overlaps no other visible text, and no picture of its own layer drawn after it covers its glyphs
//   (a text that a later layer covers, a page or the tab bar, is behind it and not read);
// - is drawn at least `kMinGlyphHeight` pixels high (a capital letter's ink in its font);
// - stands out from the pixels behind it (the frame drawn without the texts, most of its glyph box) by
//   a contrast ratio of at least 3:1, 4.5:1 for glyphs under `kLargeGlyphHeight`; a text with an
//   outline two pixels wide or more is read against its outline, which rings every glyph; a text its
//   layer draws faded (under 80% of its fill) is not read.
// Small pictures (icons) of one layer do not overlap each other partly, and nine-slice boards of one
// layer do not both draw where they meet. One canvas point is one pixel. A fault names the screen, the node (its class path) and the text's key
// (the tag whose text it shows in the current language, else the text itself in quotes).
class ScreenLayoutCheck {
public:
    static constexpr float kMinGlyphHeight = 16.0f;
    static constexpr float kLargeGlyphHeight = 24.0f;
    static constexpr float kLargeContrast = 3.0f;
    static constexpr float kSmallContrast = 4.5f;

    explicit ScreenLayoutCheck(GameScene& game);

    // Draws the running scene (saving it as the screenshot `screen`), checks it and returns the faults
    // found, one line each.
    std::vector<std::string> check(const std::string& screen);

    // Where the running scene shows the clear colour: the longest run of pixels, down one column, that
    // no picture covers (found by drawing the frame on two clear colours). A scene that fills the screen
    // (a level's world and its backdrop) shows none; `kClearBand` of them in a row is a fault.
    struct ClearRun {
        int column = 0, bottom = 0, rows = 0;  // pixels, y up from the bottom edge
    };
    static constexpr int kClearBand = 8;
    ClearRun longestClearRun();

    // WCAG contrast ratio of two straight RGB colours (0xRRGGBB).
    static float contrastRatio(std::uint32_t rgbA, std::uint32_t rgbB);

private:
    struct Text {
        brisk::TextLabel* label;
        brisk::Rect ink;  // scene points
        float glyphHeight;
        std::string name;
    };
    void collect(brisk::Node* node, std::vector<Text>& out);
    std::string keyOf(const std::string& text);
    std::string describe(const std::string& screen, const Text& text) const;
    static float changedShare(const Text& text, const brisk::Image& a, const brisk::Image& b);
    static int drawnBy(const brisk::Rect& area, const brisk::Image& frame, const brisk::Image& withoutUpper,
                       const brisk::Image& withoutBoth);
    float contrastBehind(const Text& text, const brisk::Image& frame, const brisk::Image& behind) const;

    GameScene& game_;
    std::map<std::string, std::string> keys_;  // text -> tag, for the current language
    std::string keysFolder_;
};

}  // namespace testsupport
