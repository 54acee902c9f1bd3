#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/package/FramePainter.h"

// Packs drawn frames into one sprite sheet the way atlas tools do: each frame is trimmed to the box of
// its visible pixels, frames much taller than wide are stored turned a quarter clockwise, and the pieces
// are laid out on shelves in a power-of-two texture with a gap between them. The result is written as
// "<base>.png" and "<base>.plist" (format 2: frame, offset, rotated, sourceColorRect, sourceSize), and
// optionally as "<base>.pvr.ccz" too (PVR version 3, premultiplied RGBA8888, in a zlib ".ccz" container).
class AtlasPacker {
public:
    static constexpr int kGap = 2;
    static constexpr int kMaxSide = 4096;

    struct Placement {
        std::string name;
        int x = 0, y = 0;        // top-left of the stored piece in the texture
        int width = 0, height = 0;  // trimmed size, before any turn
        bool rotated = false;
        int trimX = 0, trimY = 0;   // trimmed box inside the original picture
        int originalWidth = 0, originalHeight = 0;
    };

    // `trim` false keeps the whole picture, clear margins included: a nine-slice board's free space
    // around its drawing is part of its layout.
    void add(const std::string& name, const Picture& picture, bool trim = true);
    // Lays the frames out; false when they do not fit into kMaxSide squared.
    bool pack(bool allowRotation, std::string& error);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<Placement>& placements() const { return placements_; }
    // Straight RGBA pixels of the packed sheet.
    const Picture& sheet() const { return sheet_; }

    // The frame list; `textureFile` is the file name the metadata names.
    std::string plistText(const std::string& textureFile) const;

private:
    struct Piece {
        std::string name;
        Picture trimmed;
        int trimX = 0, trimY = 0, originalWidth = 0, originalHeight = 0;
    };
    std::vector<Piece> pieces_;
    std::vector<Placement> placements_;
    Picture sheet_;
    int width_ = 0, height_ = 0;
};

// Image files of the package.
namespace imagefiles {
[[nodiscard]] bool encodePng(const Picture& picture, std::vector<std::uint8_t>& out);
// PVR version 3 with premultiplied RGBA8888 (or RGB888 when `withAlpha` is false) inside ".ccz".
[[nodiscard]] bool encodePvrCcz(const Picture& picture, bool withAlpha, std::vector<std::uint8_t>& out);
}  // namespace imagefiles
