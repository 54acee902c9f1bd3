/*
 * Lays out a string as glyphs of one font face and draws them as textured quads. `layout` decodes
 * the text, breaks it into lines and stores a pen position per glyph in `placed_`, in pixels with
 * y upwards; setters that change measurements run it again at once. Drawing walks the passes given
 * by `forEachPass`, and `addGlyphQuads` turns the placed glyphs into quads in points for the
 * outline, blur, shift and colour of that pass. Quads are grouped into runs by glyph page, since a
 * draw takes one texture.
 */
#include "engine/render/TextLabel.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/QuadGeometry.h"
#include "engine/render/ShaderCache.h"

namespace brisk {

namespace {

// A malformed sequence gives U+FFFD and moves on one byte, so decoding picks up again at the next
// valid start. For E2 82 AC the lead byte announces 2 more and keeps its low 4 bits, 2; then 2 *
// 64 + 2 = 130, and 130 * 64 + 44 = 8364, which is U+20AC.
std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // For a multi-byte lead this tests that its last byte lies within the text; the added 1
        // keeps the test false for plain ASCII.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (next & 0x3F);
        }
        out.push_back(ok ? cp : U'\uFFFD');
        i += ok ? static_cast<std::size_t>(extra) + 1 : 1;
    }
    return out;
}

float pixelsPerPoint() { return Texture::contentScale(); }

}  // namespace

TextLabel* TextLabel::create(const std::string& text, const std::string& font, float size, float maxLineWidth,
                             TextAlignment alignment) {
    return createInitialised<TextLabel>(text, font, size, maxLineWidth, alignment);
}

bool TextLabel::init() { return Node::init(); }

bool TextLabel::init(const std::string& text, const std::string& font, float size, float maxLineWidth,
                     TextAlignment alignment) {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    // `setFont` lays out the still empty text; the layout below is the one that counts, once text,
    // width and alignment are stored.
    if (!setFont(font, size)) return false;
    text_ = text;
    maxLineWidth_ = maxLineWidth;
    alignment_ = alignment;
    layout();
    return true;
}

TextLabel::~TextLabel() {
    if (face_ != nullptr) face_->release();
}

bool TextLabel::setFont(const std::string& font, float size) {
    // The face is asked for in pixels, while `fontSize_` keeps points. When it does not load, the
    // label goes on with its old face.
    FontFace* face = FontFace::get(font, size * pixelsPerPoint());
    if (face == nullptr) {
        BRISK_LOG_ERROR("text label: font '%s' at %.1f does not load", font.c_str(), size);
        return false;
    }
    face->retain();
    if (face_ != nullptr) face_->release();
    face_ = face;
    fontPath_ = font;
    fontSize_ = size;
    layout();
    return true;
}

void TextLabel::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    layout();
}

void TextLabel::setAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    layout();
}

void TextLabel::setVerticalAlignment(TextVAlignment alignment) {
    verticalAlignment_ = alignment;
    layout();
}

void TextLabel::setDimensions(Size box) {
    dimensions_ = {std::max(0.0f, box.width), std::max(0.0f, box.height)};
    layout();
}

void TextLabel::setMaxLineWidth(float width) {
    maxLineWidth_ = std::max(0.0f, width);
    layout();
}

void TextLabel::setTextColor(const Rgba8& color) { textColor_ = color; }

void TextLabel::enableOutline(const Rgba8& color, int size) {
    outlineColor_ = color;
    // Sizes below 1 mean no outline. The outline takes room on all four sides of the box, hence
    // the new layout.
    outlineSize_ = size < 1 ? 0 : size;
    layout();
}

void TextLabel::disableOutline() {
    outlineSize_ = 0;
    layout();
}

// Shadow settings are not read by `layout`, so a shadow neither moves glyphs nor enlarges the
// content size.
void TextLabel::enableShadow(const Rgba8& color, Vec2 offset, int blurRadius) {
    shadowColor_ = color;
    shadowOffset_ = offset;
    shadowBlur_ = std::max(0, blurRadius);
    shadowEnabled_ = true;
}

void TextLabel::disableShadow() { shadowEnabled_ = false; }

void TextLabel::layout() {
    placed_.clear();
    if (face_ == nullptr) return;
    float scale = pixelsPerPoint();
    float maxWidth = maxLineWidth_ * scale;
    std::u32string text = decodeUtf8(text_);

    // Break into lines of (start, end) indices, measuring advances in pixels.
    struct Line {
        std::size_t begin, end;
        float width;
    };
    std::vector<Line> lines;
    auto advanceOf = [this](char32_t c) { return face_->glyph(c).advance; };
    std::size_t lineStart = 0;
    float width = 0.0f;
    std::size_t lastSpace = std::u32string::npos;
    float widthAtSpace = 0.0f;
    // Runs one step past the last character, so the end of the text closes a line as a newline
    // does. Empty text therefore still gives one line, and a trailing newline adds an empty one.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == U'\n') {
            lines.push_back({lineStart, i, width});
            lineStart = i + 1;
            width = 0.0f;
            lastSpace = std::u32string::npos;
            continue;
        }
        float advance = advanceOf(text[i]);
        // A space may overhang the limit without causing a break, and a character wider than the
        // limit is still placed when it is the first of its line. With limit 50 and advances of
        // 10, `abc def` overflows at `e` (60): the line `abc` closes with width 30, and `d` is
        // measured again, so the new line stands at 10 before `e` is added.
        if (maxWidth > 0.0f && width + advance > maxWidth && i > lineStart && text[i] != U' ') {
            if (lastSpace != std::u32string::npos) {
                // Break at the last space; the space itself is dropped.
                lines.push_back({lineStart, lastSpace, widthAtSpace});
                lineStart = lastSpace + 1;
                width = 0.0f;
                for (std::size_t k = lineStart; k < i; ++k) width += advanceOf(text[k]);
            } else {
                lines.push_back({lineStart, i, width});
                lineStart = i;
                width = 0.0f;
            }
            lastSpace = std::u32string::npos;
        }
        if (text[i] == U' ') {
            // The width is noted without the space itself, which is dropped if the line breaks
            // here.
            lastSpace = i;
            widthAtSpace = width;
        }
        width += advance;
    }

    float outline = static_cast<float>(outlineSize_) * scale;
    float widest = 0.0f;
    for (const Line& line : lines) widest = std::max(widest, line.width);
    // With a line limit the box is at least as wide as the limit; a side of `dimensions_` above
    // zero overrides this.
    float boxWidth = std::max(widest, maxWidth) + outline * 2.0f;
    if (maxWidth <= 0.0f) boxWidth = widest + outline * 2.0f;
    float lineHeight = face_->lineHeight();
    const float textHeight = lineHeight * static_cast<float>(lines.size()) + outline * 2.0f;
    float boxHeight = textHeight;
    if (dimensions_.width > 0.0f) boxWidth = dimensions_.width * scale;
    if (dimensions_.height > 0.0f) boxHeight = dimensions_.height * scale;
    // The room above the lines in the box (negative when they do not fit).
    const float freeHeight = boxHeight - textHeight;
    // With a box of 100 and text of 60, top leaves 0 above the lines, centre 20 and bottom 40.
    const float top = verticalAlignment_ == TextVAlignment::Top      ? 0.0f
                      : verticalAlignment_ == TextVAlignment::Centre ? freeHeight * 0.5f
                                                                     : freeHeight;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const Line& line = lines[n];
        float free = boxWidth - outline * 2.0f - line.width;
        float penX = outline + (alignment_ == TextAlignment::Left ? 0.0f : alignment_ == TextAlignment::Centre ? free * 0.5f : free);
        // y grows upwards, so the first baseline lies one ascender below the top of the text and
        // later lines step down by the line height.
        float baseline = boxHeight - top - outline - face_->ascender() - lineHeight * static_cast<float>(n);
        char32_t previous = 0;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            if (previous != 0) penX += face_->kerning(previous, text[i]);
            placed_.push_back({text[i], penX, baseline});
            penX += advanceOf(text[i]);
            previous = text[i];
        }
    }
    lines_ = lines.size();
    Node::setContentSize({boxWidth / scale, boxHeight / scale});
}

Rect TextLabel::glyphBounds() {
    if (face_ == nullptr) return Rect();
    const float scale = pixelsPerPoint();
    bool any = false;
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    for (const PlacedGlyph& g : placed_) {
        const GlyphInfo& info = face_->glyph(g.codePoint);
        if (info.empty) continue;
        const float x0 = (g.penX + info.left) / scale, y1 = (g.baseline + info.top) / scale;
        const float x1 = x0 + info.rect.size.width / scale, y0 = y1 - info.rect.size.height / scale;
        // The first visible glyph seeds the box; starting from zero would pull the origin in.
        minX = any ? std::min(minX, x0) : x0;
        minY = any ? std::min(minY, y0) : y0;
        maxX = any ? std::max(maxX, x1) : x1;
        maxY = any ? std::max(maxY, y1) : y1;
        any = true;
    }
    return any ? Rect(minX, minY, maxX - minX, maxY - minY) : Rect();
}

float TextLabel::capitalHeight() {
    if (face_ == nullptr) return 0.0f;
    return face_->glyph(U'H').rect.size.height / pixelsPerPoint();
}

void TextLabel::addGlyphQuads(GlyphQuads& out, int outline, int blur, Vec2 shift, const Rgba8& color) {
    float scale = pixelsPerPoint();
    // The node's own colour and opacity tint every pass, as they tint sprites.
    const Rgb8& node = displayedColor();
    Rgb8 rgb(static_cast<std::uint8_t>(color.r * node.r / 255), static_cast<std::uint8_t>(color.g * node.g / 255),
             static_cast<std::uint8_t>(color.b * node.b / 255));
    // The quads are drawn with premultiplied blending, so the tint is premultiplied by its alpha
    // here.
    Rgba8 tinted = tintColor(rgb, static_cast<std::uint8_t>(color.a * displayedOpacity() / 255), true);
    for (const PlacedGlyph& g : placed_) {
        const GlyphInfo& info = face_->glyph(g.codePoint, outline, blur);
        if (info.empty) continue;
        float x0 = (g.penX + info.left) / scale + shift.x;
        float y1 = (g.baseline + info.top) / scale + shift.y;
        Quad q;
        setQuadPositions(q, x0, y1 - info.rect.size.height / scale, x0 + info.rect.size.width / scale, y1);
        setQuadTexCoords(q, *info.page, info.rect, false, false, false);
        setQuadColor(q, tinted);
        // A run ends where the page changes, even if that page returns later, which keeps the
        // drawing order. Pages A, A, B, A give run ends 2, 3 and 4.
        if (out.runs.empty() || out.runs.back().page != info.page) out.runs.push_back({info.page, 0});
        out.quads.push_back(q);
        out.runs.back().end = out.quads.size();
    }
}

bool TextLabel::prepareGlyphs() {
    if (face_ == nullptr) return false;
    bool made = false;
    forEachPass([this, &made](int outline, int blur, Vec2, const Rgba8&) {
        for (const PlacedGlyph& g : placed_) {
            // Asked before `glyph` is called, as that call may add the glyph and the answer would
            // be lost.
            made = made || !face_->hasGlyph(g.codePoint, outline, blur);
            face_->glyph(g.codePoint, outline, blur);
        }
    });
    return made;
}

void TextLabel::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (renderer == nullptr || face_ == nullptr) return;
    if (placed_.empty()) return;
    // One scratch for every label: the renderer copies the quads as they are queued, so once it has
    // grown, drawing text allocates nothing. GL thread only, as drawing is.
    static GlyphQuads scratch;
    scratch.quads.clear();
    scratch.runs.clear();
    forEachPass([this](int outline, int blur, Vec2 shift, const Rgba8& color) {
        addGlyphQuads(scratch, outline, blur, shift, color);
    });
    ShaderState* state = ShaderCache::shared().defaultState(ShaderCache::kAlphaTextureColor);
    // Run ends are exclusive and cover the quads without gaps, so one run's end is the next one's
    // start.
    std::size_t start = 0;
    for (const GlyphQuads::Run& run : scratch.runs) {
        renderer->addQuads(globalZOrder(), transform, scratch.quads.data() + start, run.end - start,
                           {run.page, state, BlendFunc::premultiplied()});
        start = run.end;
    }
}

}  // namespace brisk
