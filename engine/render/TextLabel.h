#pragma once

#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/FontFace.h"
#include "engine/render/Renderer.h"
#include "engine/render/Vertex.h"
#include "engine/scene/Node.h"

namespace brisk {

enum class TextAlignment { Left, Centre, Right };
enum class TextVAlignment { Top, Centre, Bottom };

// Text in a TrueType font. Lines break at '\n' and, with a maximum line width, between words (a word
// longer than the width breaks between letters). The content size comes from the font's metrics: the
// widest line's advance by the number of lines times the line height (plus the outline on each side).
// A fixed box (`setDimensions`) replaces either side of that size: the lines are then placed in the box by
// the horizontal and the vertical alignment, and text that does not fit runs over its edges. Anchored
// at its centre. An outline (a stroke around each glyph) and a shadow (the glyphs again, moved,
// optionally blurred) draw under the text; their colours can be read and changed at any time.
class TextLabel : public Node {
public:
    // Null (and a log line) when the font cannot be loaded.
    static TextLabel* create(const std::string& text, const std::string& fontNameOrPath, float fontSize,
                             float maxLineWidth = 0.0f, TextAlignment alignment = TextAlignment::Left);

    bool init() override;
    bool init(const std::string& text, const std::string& fontNameOrPath, float fontSize, float maxLineWidth,
              TextAlignment alignment);
    ~TextLabel() override;

    void setString(const std::string& text);
    const std::string& string() const { return text_; }
    // False (and the old font kept) when the new one does not load.
    bool setFont(const std::string& fontNameOrPath, float fontSize);
    const std::string& fontPath() const { return fontPath_; }
    float fontSize() const { return fontSize_; }
    void setAlignment(TextAlignment alignment);
    TextAlignment alignment() const { return alignment_; }
    void setVerticalAlignment(TextVAlignment alignment);
    TextVAlignment verticalAlignment() const { return verticalAlignment_; }
    // The fixed box in points; a side of 0 (or less) follows the text. The width does not wrap lines by
    // itself: set the maximum line width too for that.
    void setDimensions(Size box);
    Size dimensions() const { return dimensions_; }
    // 0: no wrapping.
    void setMaxLineWidth(float width);
    float maxLineWidth() const { return maxLineWidth_; }
    std::size_t lineCount() const { return lines_; }
    // The rectangle of node space the glyphs themselves cover (not their outline or shadow): what a
    // reader sees of the text. Empty when no glyph shows ink.
    Rect glyphBounds();
    // The ink height of a capital letter ("H") of the font, in points: how large the text is drawn,
    // whatever letters it holds.
    float capitalHeight();

    virtual void setTextColor(const Rgba8& color);
    const Rgba8& textColor() const { return textColor_; }
    // Size in points; under 1 turns the outline off.
    void enableOutline(const Rgba8& color, int size);
    void setOutlineColor(const Rgba8& color) { outlineColor_ = color; }
    const Rgba8& outlineColor() const { return outlineColor_; }
    int outlineSize() const { return outlineSize_; }
    void enableShadow(const Rgba8& color, Vec2 offset, int blurRadius = 0);
    void setShadowColor(const Rgba8& color) { shadowColor_ = color; }
    const Rgba8& shadowColor() const { return shadowColor_; }
    Vec2 shadowOffset() const { return shadowOffset_; }
    int shadowBlurRadius() const { return shadowBlur_; }
    bool isShadowEnabled() const { return shadowEnabled_; }
    void disableOutline();
    void disableShadow();

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    // Puts every glyph the label's draw asks for into its face's atlas now (shadow, outline and text, in
    // the order the draw asks for them), so that its first draw rasterizes none; true when any was
    // missing. GL thread: a glyph may start an atlas page.
    bool prepareGlyphs();

    TextLabel() = default;

private:
    struct PlacedGlyph {
        char32_t codePoint;
        float penX;
        float baseline;
    };
    // The quads of one draw in drawing order, with the end of each run on one atlas page.
    struct GlyphQuads {
        struct Run {
            Texture* page;
            std::size_t end;
        };
        std::vector<Quad> quads;
        std::vector<Run> runs;
    };
    void layout();
    void addGlyphQuads(GlyphQuads& out, int outline, int blur, Vec2 shift, const Rgba8& color);
    // Calls pass(outline, blur, shift, color) for each pass the label draws, the lowest first.
    template <typename Pass>
    void forEachPass(Pass&& pass) const {
        if (shadowEnabled_) pass(outlineSize_, shadowBlur_, shadowOffset_, shadowColor_);
        if (outlineSize_ > 0) pass(outlineSize_, 0, Vec2(), outlineColor_);
        pass(0, 0, Vec2(), textColor_);
    }

    FontFace* face_ = nullptr;
    std::string fontPath_;
    float fontSize_ = 0.0f;
    std::string text_;
    TextAlignment alignment_ = TextAlignment::Left;
    TextVAlignment verticalAlignment_ = TextVAlignment::Top;
    Size dimensions_;
    float maxLineWidth_ = 0.0f;
    Rgba8 textColor_ = Rgba8::white();
    Rgba8 outlineColor_ = Rgba8::black();
    int outlineSize_ = 0;
    Rgba8 shadowColor_ = Rgba8::black();
    Vec2 shadowOffset_;
    int shadowBlur_ = 0;
    bool shadowEnabled_ = false;

    std::vector<PlacedGlyph> placed_;
    std::size_t lines_ = 0;
};

}  // namespace brisk
