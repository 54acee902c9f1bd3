#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/PixelFormat.h"

namespace brisk {

// Decoded pixels in memory, rows from the top. Reads PNG (libpng), PVR (version 2 and 3 headers,
// uncompressed RGBA8888, RGB888, RGB565, RGBA4444, RGB5A1, A8, I8, AI88) and either wrapped in the
// ".ccz" zlib container; the content decides, not the file name. Writes PNG.
class Image {
public:
    // Reads a file (a full path, or a name found through the search paths). False and a log line on
    // any error; the image is then empty.
    [[nodiscard]] bool loadFile(const std::string& nameOrPath);
    [[nodiscard]] bool loadBytes(const std::uint8_t* data, std::size_t size, const std::string& nameForLog = "memory");
    // Takes tightly packed pixels as they are.
    bool setPixels(int width, int height, PixelFormat format, std::vector<std::uint8_t> pixels, bool premultiplied);

    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat format() const { return format_; }
    bool hasAlpha() const { return pixelFormatHasAlpha(format_); }
    // True when colours are already multiplied by alpha (PNGs with alpha are premultiplied on load).
    bool premultiplied() const { return premultiplied_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    std::vector<std::uint8_t>& mutablePixels() { return pixels_; }
    bool empty() const { return pixels_.empty(); }

    // Converts in place; false when the conversion is not supported.
    bool convertTo(PixelFormat format);
    // Mirrors the rows (GL reads framebuffers bottom-up).
    void flipVertically();
    // The pixel at (x, y) from the top-left as 8-bit RGBA (straight colours are returned as stored).
    std::uint32_t rgbaAt(int x, int y) const;

    // Writes an RGBA8888 or RGB888 image as PNG; `withAlpha` false drops the alpha channel. Premultiplied
    // colours are divided back out first so the file holds straight alpha.
    [[nodiscard]] bool savePng(const std::string& path, bool withAlpha) const;
    [[nodiscard]] bool encodePng(std::vector<std::uint8_t>& out, bool withAlpha) const;

    // Whether PNG loading multiplies colours by alpha (default true, matching the premultiplied blend
    // the engine draws textures with).
    static void setPremultiplyOnLoad(bool premultiply);
    static bool premultiplyOnLoad();

private:
    [[nodiscard]] bool loadPng(const std::uint8_t* data, std::size_t size, const std::string& name);
    [[nodiscard]] bool loadPvr(const std::uint8_t* data, std::size_t size, const std::string& name);
    [[nodiscard]] bool loadCcz(const std::uint8_t* data, std::size_t size, const std::string& name);

    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::RGBA8888;
    bool premultiplied_ = false;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace brisk
