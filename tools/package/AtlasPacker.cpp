/*
 * Gathers pictures into one texture sheet, describes where each went, and encodes pictures as
 * files. add() cuts a picture to its visible pixels and queues it; pack() lays the queued pieces
 * out in rows, widening the sheet until they fit, and copies their pixels into it. plistText()
 * then writes the placements and sheet size that pack() left behind, so it needs a successful
 * pack() first. The encoders in imagefiles use none of that state and take any picture.
 */
#include "tools/package/AtlasPacker.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/Value.h"
#include "engine/platform/PropertyList.h"
#include "engine/render/Image.h"

namespace {

// Frames are turned only when that saves shelf height clearly.
constexpr double kTurnRatio = 1.25;

// Smallest power of two that is not below v: 100 gives 128, 128 stays 128, and zero or less gives
// 1.
int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

std::string rectText(int x, int y, int w, int h) {
    char text[96];
    std::snprintf(text, sizeof(text), "{{%d,%d},{%d,%d}}", x, y, w, h);
    return text;
}

// %g drops trailing zeros, so 12.0 is written as 12 and 12.5 as 12.5.
std::string pairText(double a, double b) {
    char text[64];
    std::snprintf(text, sizeof(text), "{%g,%g}", a, b);
    return text;
}

// Lowest byte first on any host: 0x03525650 is stored as 50 56 52 03, which reads "PVR" and a 3.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

// The piece remembers its trim corner and the original size, from which plistText() works out
// where the cut picture sat. The picture must have at least one pixel, as one is copied even when
// nothing is visible.
void AtlasPacker::add(const std::string& name, const Picture& picture, bool trim) {
    // Trim to the visible pixels; a fully clear picture keeps one pixel so it still has a place.
    int minX = picture.width, minY = picture.height, maxX = -1, maxY = -1;
    if (!trim) {
        minX = minY = 0;
        maxX = picture.width - 1;
        maxY = picture.height - 1;
    }
    for (int y = 0; y < picture.height && trim; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // Only an alpha of exactly 0 is cut away; a pixel with alpha 1 still counts as
            // visible.
            if (picture.alphaAt(x, y) == 0) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0) minX = minY = maxX = maxY = 0;
    Piece piece;
    piece.name = name;
    piece.trimX = minX;
    piece.trimY = minY;
    piece.originalWidth = picture.width;
    piece.originalHeight = picture.height;
    // Both bounds are inclusive, hence the 1: columns 3 to 10 are 8 wide.
    piece.trimmed.width = maxX - minX + 1;
    piece.trimmed.height = maxY - minY + 1;
    piece.trimmed.rgba.resize(static_cast<std::size_t>(piece.trimmed.width) * piece.trimmed.height * 4);
    for (int y = 0; y < piece.trimmed.height; ++y) {
        const std::uint8_t* src = &picture.rgba[(static_cast<std::size_t>(y + minY) * picture.width + minX) * 4];
        std::copy(src, src + piece.trimmed.width * 4,
                  &piece.trimmed.rgba[static_cast<std::size_t>(y) * piece.trimmed.width * 4]);
    }
    pieces_.push_back(std::move(piece));
}

// Shelf packing: items go left to right in rows, each row as high as its tallest item. Returns
// false with a reason in error when even the widest allowed sheet is too small.
bool AtlasPacker::pack(bool allowRotation, std::string& error) {
    placements_.clear();
    struct Item {
        std::size_t piece;
        bool rotated;
        int w, h;  // as stored
    };
    std::vector<Item> items;
    long long area = 0;
    int widest = 1;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const Picture& t = pieces_[i].trimmed;
        // A 40 x 100 piece is turned, since 100 > 50, and stored 100 x 40; a 40 x 45 piece stays
        // upright.
        bool turn = allowRotation && t.height > t.width * kTurnRatio;
        Item item{i, turn, turn ? t.height : t.width, turn ? t.width : t.height};
        area += static_cast<long long>(item.w + kGap) * (item.h + kGap);
        widest = std::max(widest, item.w + kGap);
        items.push_back(item);
    }
    // Tallest first, then widest, then by name: a fixed order gives the same sheet every time.
    std::sort(items.begin(), items.end(), [this](const Item& a, const Item& b) {
        if (a.h != b.h) return a.h > b.h;
        if (a.w != b.w) return a.w > b.w;
        // Items of equal size need this tie-break, because std::sort does not keep their order.
        return pieces_[a.piece].name < pieces_[b.piece].name;
    });

    // Starts from the side of a square of the total area plus 5% for waste, but never narrower
    // than the widest item, so each item fits on an empty row. An area of 90000 gives 315, hence
    // 512.
    int sheetWidth = nextPowerOfTwo(std::max(widest, static_cast<int>(std::sqrt(static_cast<double>(area)) * 1.05)));
    sheetWidth = std::max(sheetWidth, 64);
    for (;; sheetWidth *= 2) {
        if (sheetWidth > kMaxSide) {
            error = "frames do not fit into one sheet";
            return false;
        }
        placements_.clear();
        int x = 0, y = 0, shelf = 0;
        for (const Item& item : items) {
            // x already includes the gap after the previous item, so an item may end flush with
            // the right edge.
            if (x + item.w > sheetWidth) {
                x = 0;
                y += shelf + kGap;
                shelf = 0;
            }
            const Piece& piece = pieces_[item.piece];
            Placement p;
            p.name = piece.name;
            p.x = x;
            p.y = y;
            // The size is kept as before turning, while x and shelf below advance by the stored
            // size. Readers of the placement need the rotated flag to know which side is which.
            p.width = piece.trimmed.width;
            p.height = piece.trimmed.height;
            p.rotated = item.rotated;
            p.trimX = piece.trimX;
            p.trimY = piece.trimY;
            p.originalWidth = piece.originalWidth;
            p.originalHeight = piece.originalHeight;
            placements_.push_back(p);
            x += item.w + kGap;
            shelf = std::max(shelf, item.h);
        }
        const int used = y + shelf;
        // A sheet more than twice as high as wide is laid out again at double width: 600 rows at
        // width 256 exceed 512, so 512 is tried next.
        if (used <= sheetWidth * 2 && used <= kMaxSide) {
            width_ = sheetWidth;
            height_ = std::max(nextPowerOfTwo(used), 16);
            break;
        }
    }

    sheet_.width = width_;
    sheet_.height = height_;
    // Starts fully transparent, so gaps and unused space stay clear.
    sheet_.rgba.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Index i fits both lists only while placements_ is still in the order of items, so the
        // sort by name has to come after this copying.
        const Placement& p = placements_[i];
        const Picture& t = pieces_[items[i].piece].trimmed;
        for (int y = 0; y < t.height; ++y) {
            for (int x = 0; x < t.width; ++x) {
                // Turned a quarter clockwise: picture (x, y) goes to stored (h - 1 - y, x).
                int sx = p.rotated ? p.x + (t.height - 1 - y) : p.x + x;
                // In a turned picture 2 wide and 3 high, pixel (0, 0) lands at stored (2, 0) and
                // pixel (1, 2) at (0, 1).
                int sy = p.rotated ? p.y + x : p.y + y;
                const std::uint8_t* src = &t.rgba[(static_cast<std::size_t>(y) * t.width + x) * 4];
                std::copy(src, src + 4, &sheet_.rgba[(static_cast<std::size_t>(sy) * width_ + sx) * 4]);
            }
        }
    }
    std::sort(placements_.begin(), placements_.end(),
              [](const Placement& a, const Placement& b) { return a.name < b.name; });
    return true;
}

std::string AtlasPacker::plistText(const std::string& textureFile) const {
    brisk::ValueMap frames;
    for (const Placement& p : placements_) {
        brisk::ValueMap entry;
        entry["frame"] = brisk::Value(rectText(p.x, p.y, p.width, p.height));
        // Offset of the trimmed box's centre from the picture's centre, y pointing up.
        const double ox = p.trimX + p.width / 2.0 - p.originalWidth / 2.0;
        // A 40 x 30 box trimmed at (10, 20) from a 100 x 100 picture gives the offset {-20,15}:
        // left of the centre and above it.
        const double oy = p.originalHeight / 2.0 - (p.trimY + p.height / 2.0);
        entry["offset"] = brisk::Value(pairText(ox, oy));
        entry["rotated"] = brisk::Value(p.rotated);
        entry["sourceColorRect"] = brisk::Value(rectText(p.trimX, p.trimY, p.width, p.height));
        entry["sourceSize"] = brisk::Value(pairText(p.originalWidth, p.originalHeight));
        frames[p.name] = brisk::Value(std::move(entry));
    }
    brisk::ValueMap metadata;
    metadata["format"] = brisk::Value(2);
    metadata["realTextureFileName"] = brisk::Value(textureFile);
    metadata["size"] = brisk::Value(pairText(width_, height_));
    metadata["textureFileName"] = brisk::Value(textureFile);
    brisk::ValueMap root;
    root["frames"] = brisk::Value(std::move(frames));
    root["metadata"] = brisk::Value(std::move(metadata));
    return brisk::PropertyList::toText(root);
}

namespace imagefiles {

// Colours are passed on as they are, not multiplied by alpha as in encodePvrCcz().
bool encodePng(const Picture& picture, std::vector<std::uint8_t>& out) {
    brisk::Image image;
    if (!image.setPixels(picture.width, picture.height, brisk::PixelFormat::RGBA8888, picture.rgba, false)) return false;
    return image.encodePng(out, true);
}

// With alpha, each pixel takes four bytes and its colours are premultiplied; without, alpha is
// dropped and three unchanged bytes remain. The 52-byte header has a fixed field order, with
// height before width.
bool encodePvrCcz(const Picture& picture, bool withAlpha, std::vector<std::uint8_t>& out) {
    constexpr std::uint32_t kVersion = 0x03525650;  // "PVR\3"
    constexpr std::uint32_t kPremultiplied = 0x02;
    std::vector<std::uint8_t> pvr;
    put32(pvr, kVersion);
    put32(pvr, withAlpha ? kPremultiplied : 0);
    // Pixel layout: channel letters in the low four bytes, bit counts in the high four.
    const std::uint8_t layoutRgba[8] = {'r', 'g', 'b', 'a', 8, 8, 8, 8};
    const std::uint8_t layoutRgb[8] = {'r', 'g', 'b', 0, 8, 8, 8, 0};
    const std::uint8_t* layout = withAlpha ? layoutRgba : layoutRgb;
    pvr.insert(pvr.end(), layout, layout + 8);
    put32(pvr, 0);  // linear RGB colour space
    put32(pvr, 0);  // unsigned normalised bytes
    put32(pvr, static_cast<std::uint32_t>(picture.height));
    put32(pvr, static_cast<std::uint32_t>(picture.width));
    put32(pvr, 1);  // depth
    put32(pvr, 1);  // surfaces
    put32(pvr, 1);  // faces
    put32(pvr, 1);  // mipmap levels
    put32(pvr, 0);  // no metadata
    for (std::size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
        const unsigned a = picture.rgba[i + 3];
        for (int c = 0; c < 3; ++c) {
            const unsigned v = picture.rgba[i + c];
            // Adding 127 rounds the division to the nearest value: 200 at alpha 128 becomes 100.
            pvr.push_back(static_cast<std::uint8_t>(withAlpha ? (v * a + 127) / 255 : v));
        }
        if (withAlpha) pvr.push_back(static_cast<std::uint8_t>(a));
    }

    uLongf packedSize = compressBound(static_cast<uLong>(pvr.size()));
    std::vector<std::uint8_t> packed(packedSize);
    // packedSize goes in as the buffer's capacity and comes back as the bytes used, which is all
    // that gets appended below. On failure out is left untouched.
    if (compress2(packed.data(), &packedSize, pvr.data(), static_cast<uLong>(pvr.size()), Z_BEST_COMPRESSION) != Z_OK) {
        return false;
    }
    // ".ccz": "CCZ!", big-endian u16 compression (0 zlib), u16 version, u32 reserved, u32 plain length.
    out = {'C', 'C', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0};
    const auto plain = static_cast<std::uint32_t>(pvr.size());
    // Highest byte first, the opposite of put32(), because the CCZ header is big-endian.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(plain >> shift));
    out.insert(out.end(), packed.begin(), packed.begin() + static_cast<long>(packedSize));
    return true;
}

}  // namespace imagefiles
