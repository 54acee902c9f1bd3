#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/Counted.h"
#include "engine/math/Rect.h"
#include "engine/render/Texture.h"

namespace brisk {

// One glyph as the atlas holds it: where its coverage sits in an atlas page and how it is placed
// relative to the pen (pixels, y up from the baseline).
struct GlyphInfo {
    Texture* page = nullptr;
    Rect rect;           // in the page, pixels from the top-left
    float left = 0.0f;   // bitmap's left edge from the pen
    float top = 0.0f;    // bitmap's top edge above the baseline
    float advance = 0.0f;
    bool empty = true;   // spaces and the like have no bitmap
};

// A TrueType (or other FreeType) font at one pixel size, with a glyph atlas that is filled on demand:
// glyph coverage (plain, outlined by a stroke width, and blurred for shadows) goes into A8 pages.
// Faces are shared by path and size through `get`.
class FontFace : public Counted {
public:
    static constexpr int kPageSize = 512;
    // Beyond these the request is clamped (keeps glyph bitmaps inside a page).
    static constexpr int kMaxOutline = 16;
    static constexpr int kMaxBlur = 16;

    // The shared face of a font file (a name through the search paths or a full path) at a pixel size;
    // null (and a log line) when the file is missing or is no font.
    static FontFace* get(const std::string& nameOrPath, float pixelSize);
    // Drops every face nobody else holds.
    static void removeUnused();

    bool init(const std::string& fullPath, float pixelSize);
    ~FontFace() override;

    // The glyph of a code point with an outline stroke (0: none) and a blur radius (0: sharp); glyphs the
    // font lacks come out as its missing-glyph box.
    const GlyphInfo& glyph(char32_t codePoint, int outline = 0, int blur = 0);
    // Whether that glyph is in the atlas already (asked for before).
    bool hasGlyph(char32_t codePoint, int outline = 0, int blur = 0) const;
    // Glyphs rasterized in this process so far, by every face.
    static std::uint64_t rasterizedCount() { return rasterized_; }
    float kerning(char32_t left, char32_t right) const;

    float pixelSize() const { return pixelSize_; }
    float ascender() const { return ascender_; }
    float descender() const { return descender_; }  // negative: below the baseline
    float lineHeight() const { return lineHeight_; }
    const std::string& path() const { return path_; }
    std::size_t pageCount() const { return pages_.size(); }

    FontFace() = default;

private:
    struct Key {
        char32_t codePoint;
        int outline;
        int blur;
        bool operator<(const Key& o) const {
            return std::tie(codePoint, outline, blur) < std::tie(o.codePoint, o.outline, o.blur);
        }
    };
    bool place(int width, int height, const std::vector<std::uint8_t>& coverage, GlyphInfo& out);

    void* library_ = nullptr;
    void* face_ = nullptr;
    std::vector<std::uint8_t> fileBytes_;
    std::string path_;
    float pixelSize_ = 0.0f;
    float ascender_ = 0.0f;
    float descender_ = 0.0f;
    float lineHeight_ = 0.0f;
    static Key keyOf(char32_t codePoint, int outline, int blur);

    std::map<Key, GlyphInfo> glyphs_;
    std::vector<Retained<Texture>> pages_;
    int shelfX_ = 0;
    int shelfY_ = 0;
    int shelfHeight_ = 0;
    static std::uint64_t rasterized_;
};

}  // namespace brisk
