/*
 * Turns the outlines of a font file into glyph coverage with FreeType and packs it into A8 texture
 * pages as glyphs are asked for. A face comes from a process-wide map keyed by resolved path and
 * size, and must have passed init before its other methods are used. A glyph request goes through
 * a clamped key and the glyph map; on a miss the outline is loaded, optionally stroked, rendered,
 * blurred, and copied to a free spot in the last page. Results, failed ones included, stay in the
 * map, so each key is rasterized once per face. The pages belong to the face, and the page
 * pointers in its glyph infos rely on that.
 */
#include "engine/render/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/platform/Files.h"

namespace brisk {

std::uint64_t FontFace::rasterized_ = 0;

namespace {

// Empty texels kept to the right of and below each glyph, so filtered sampling does not pick up
// the neighbour's coverage.
constexpr int kGlyphPadding = 1;

struct FaceKey {
    std::string path;
    float size;
    // Sizes compare exactly, so 16 and 16.5 are two faces with separate atlases.
    bool operator<(const FaceKey& o) const { return std::tie(path, size) < std::tie(o.path, o.size); }
};

std::map<FaceKey, Retained<FontFace>>& faces() {
    static std::map<FaceKey, Retained<FontFace>> all;
    return all;
}

// Separable box blur repeated three times, close to a Gaussian of the radius.
void blur(std::vector<std::uint8_t>& pixels, int w, int h, int radius) {
    std::vector<int> line;
    for (int pass = 0; pass < 3; ++pass) {
        for (int horizontal = 0; horizontal < 2; ++horizontal) {
            int length = horizontal ? w : h, lines = horizontal ? h : w;
            line.assign(static_cast<std::size_t>(length), 0);
            for (int l = 0; l < lines; ++l) {
                auto at = [&](int i) -> std::uint8_t& {
                    return horizontal ? pixels[static_cast<std::size_t>(l * w + i)] : pixels[static_cast<std::size_t>(i * w + l)];
                };
                // The line is copied first because the sums need the old values while at()
                // overwrites the pixels.
                for (int i = 0; i < length; ++i) line[static_cast<std::size_t>(i)] = at(i);
                for (int i = 0; i < length; ++i) {
                    int sum = 0;
                    for (int k = -radius; k <= radius; ++k) {
                        int j = i + k;
                        if (j >= 0 && j < length) sum += line[static_cast<std::size_t>(j)];
                    }
                    // The divisor stays the full window even where it hangs over the end, so
                    // pixels outside count as zero. With radius 1, a lone 90 in 0 0 90 0 0 becomes
                    // 0 30 30 30 0, then 10 20 30 20 10, then 10 20 23 20 10 along one axis.
                    at(i) = static_cast<std::uint8_t>(sum / (2 * radius + 1));
                }
            }
        }
    }
}

}  // namespace

// The returned pointer carries no reference for the caller: one that keeps the face must retain
// it, or removeUnused may destroy it.
FontFace* FontFace::get(const std::string& nameOrPath, float pixelSize) {
    std::string full = Files::shared().fullPathFor(nameOrPath);
    if (full.empty()) {
        BRISK_LOG_ERROR("font: '%s' not found", nameOrPath.c_str());
        return nullptr;
    }
    // Written as a negated comparison so that NaN is refused too; as a map key it would break the
    // ordering.
    if (!(pixelSize > 0.0f)) {
        BRISK_LOG_ERROR("font: '%s' asked at size %.1f", nameOrPath.c_str(), pixelSize);
        return nullptr;
    }
    // Keyed by the resolved path, so a short name and the full path of one file share a face.
    FaceKey key{full, pixelSize};
    auto found = faces().find(key);
    if (found != faces().end()) return found->second.get();
    FontFace* face = new (std::nothrow) FontFace();
    if (face == nullptr) return nullptr;
    if (!face->init(full, pixelSize)) {
        face->release();
        return nullptr;
    }
    // The map takes its own reference and the release below gives up the one from new, which
    // leaves the map as the sole owner.
    faces()[key].reset(face);
    face->release();
    return face;
}

void FontFace::removeUnused() {
    for (auto it = faces().begin(); it != faces().end();) {
        // A count of 1 is the map's own reference. Erasing it destroys the face together with its
        // atlas pages.
        if (it->second->referenceCount() == 1) {
            it = faces().erase(it);
        } else {
            ++it;
        }
    }
}

bool FontFace::init(const std::string& fullPath, float pixelSize) {
    // FreeType reads from this buffer for as long as the face is open and makes no copy, so
    // fileBytes_ must not change or be freed before FT_Done_Face.
    if (!Files::shared().readBytes(fullPath, fileBytes_)) {
        BRISK_LOG_ERROR("font: cannot read '%s'", fullPath.c_str());
        return false;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        BRISK_LOG_ERROR("font: FreeType does not start");
        return false;
    }
    // Stored at once, as face_ is below, so that the destructor frees them when a later step
    // fails.
    library_ = library;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, fileBytes_.data(), static_cast<FT_Long>(fileBytes_.size()), 0, &face) != 0) {
        BRISK_LOG_ERROR("font: '%s' is not a font FreeType can read", fullPath.c_str());
        return false;
    }
    face_ = face;
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    // FreeType takes sizes in 26.6 fixed point, and at 72 dpi one point is one pixel: 16.5 becomes
    // 1056. The metrics below come back in the same 1/64 units.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(pixelSize * 64.0f)), 72, 72) != 0) {
        BRISK_LOG_ERROR("font: '%s' cannot be set to size %.1f", fullPath.c_str(), pixelSize);
        return false;
    }
    path_ = fullPath;
    pixelSize_ = pixelSize;
    ascender_ = static_cast<float>(face->size->metrics.ascender) / 64.0f;
    descender_ = static_cast<float>(face->size->metrics.descender) / 64.0f;
    lineHeight_ = static_cast<float>(face->size->metrics.height) / 64.0f;
    return true;
}

FontFace::~FontFace() {
    // The face goes before its library, since closing the library also destroys the faces opened
    // from it.
    if (face_ != nullptr) FT_Done_Face(static_cast<FT_Face>(face_));
    if (library_ != nullptr) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

float FontFace::kerning(char32_t left, char32_t right) const {
    auto face = static_cast<FT_Face>(face_);
    if (!FT_HAS_KERNING(face)) return 0.0f;
    FT_Vector delta{};
    FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT, &delta);
    return static_cast<float>(delta.x) / 64.0f;
}

// Shelf packing: glyphs fill a row from left to right, and the row is as tall as its tallest
// glyph. Only the last page is tried; earlier pages are not searched for gaps.
bool FontFace::place(int width, int height, const std::vector<std::uint8_t>& coverage, GlyphInfo& out) {
    int w = width + kGlyphPadding, h = height + kGlyphPadding;
    if (w > kPageSize || h > kPageSize) {
        BRISK_LOG_WARN("font: a %dx%d glyph does not fit an atlas page", width, height);
        return false;
    }
    // At shelfX_ 500 a glyph 20 wide needs 21 texels, and 521 exceeds 512, so a new shelf starts
    // below the tallest glyph of this one. This must come before the page check, which needs the
    // final shelfY_.
    if (pages_.empty() || shelfX_ + w > kPageSize) {
        shelfX_ = 0;
        shelfY_ += shelfHeight_;
        shelfHeight_ = 0;
    }
    if (pages_.empty() || shelfY_ + h > kPageSize) {
        std::vector<std::uint8_t> blank(static_cast<std::size_t>(kPageSize) * kPageSize, 0);
        Texture* page = Texture::createFromData(blank.data(), PixelFormat::A8, kPageSize, kPageSize, true);
        if (page == nullptr) return false;
        pages_.emplace_back(page);
        shelfX_ = shelfY_ = shelfHeight_ = 0;
    }
    Texture* page = pages_.back().get();
    // Only the glyph itself is uploaded; the padding keeps the zeros of the blank page.
    page->updateRegion(shelfX_, shelfY_, width, height, coverage.data());
    out.page = page;
    out.rect = Rect(static_cast<float>(shelfX_), static_cast<float>(shelfY_), static_cast<float>(width),
                    static_cast<float>(height));
    shelfX_ += w;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

// Both lookups go through this clamp, so an outline of 20 finds the glyph stored for 16, and
// negative values mean none.
FontFace::Key FontFace::keyOf(char32_t codePoint, int outline, int blur) {
    return {codePoint, std::clamp(outline, 0, kMaxOutline), std::clamp(blur, 0, kMaxBlur)};
}

bool FontFace::hasGlyph(char32_t codePoint, int outline, int blur) const {
    return glyphs_.count(keyOf(codePoint, outline, blur)) != 0;
}

const GlyphInfo& FontFace::glyph(char32_t codePoint, int outline, int blurRadius) {
    const Key key = keyOf(codePoint, outline, blurRadius);
    outline = key.outline;
    blurRadius = key.blur;
    auto found = glyphs_.find(key);
    if (found != glyphs_.end()) return found->second;
    // The entry is made before any work, so a failure is remembered as an empty glyph and not
    // tried again. Map nodes do not move, so the returned reference stays valid as later glyphs
    // are added.
    GlyphInfo& info = glyphs_[key];
    ++rasterized_;

    auto face = static_cast<FT_Face>(face_);
    // Embedded bitmaps are skipped because the stroker needs an outline.
    if (FT_Load_Char(face, codePoint, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) {
        BRISK_LOG_WARN("font: no glyph for U+%04X", static_cast<unsigned>(codePoint));
        return info;
    }
    // Set before rendering, so a space, or a glyph that fits no page, still moves the pen. Outline
    // and blur do not change it.
    info.advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0) return info;
    if (outline > 0) {
        FT_Stroker stroker = nullptr;
        FT_Stroker_New(static_cast<FT_Library>(library_), &stroker);
        FT_Stroker_Set(stroker, outline * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        // The outer border only: the outline grows the glyph by the stroke width on every side.
        FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1);
        FT_Stroker_Done(stroker);
    }
    // On success the call frees the outline glyph and puts the bitmap glyph in its place; on
    // failure the old one is still ours to free.
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        FT_Done_Glyph(glyph);
        return info;
    }
    auto bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
    const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
    int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
    if (w > 0 && h > 0) {
        // Room for the blur to spread: with radius 4 the pad is 8 on each side, and a 20x30 bitmap
        // becomes 36x46.
        int pad = blurRadius * 2;
        int pw = w + pad * 2, ph = h + pad * 2;
        std::vector<std::uint8_t> coverage(static_cast<std::size_t>(pw) * ph, 0);
        for (int y = 0; y < h; ++y) {
            // FreeType's rows may be longer than the width, so they are stepped by pitch and
            // copied one by one.
            const std::uint8_t* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
            std::memcpy(coverage.data() + static_cast<std::size_t>((y + pad) * pw + pad), row, static_cast<std::size_t>(w));
        }
        if (blurRadius > 0) blur(coverage, pw, ph, blurRadius);
        if (place(pw, ph, coverage, info)) {
            // The padding moves the corner outwards, and y points up: with a pad of 8, left 1 and
            // top 20 become -7 and 28.
            info.left = static_cast<float>(bitmapGlyph->left - pad);
            info.top = static_cast<float>(bitmapGlyph->top + pad);
            info.empty = false;
        }
    }
    FT_Done_Glyph(glyph);
    return info;
}

}  // namespace brisk
