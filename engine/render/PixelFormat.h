#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brisk {

// Layouts a texture can hold on the GPU.
enum class PixelFormat {
    RGBA8888,
    RGB888,
    RGB565,
    RGBA4444,
    RGB5A1,
    A8,
    I8,
    AI88,
};

const char* pixelFormatName(PixelFormat format);
std::size_t bytesPerPixel(PixelFormat format);
bool pixelFormatHasAlpha(PixelFormat format);

// Converts tightly packed pixels between layouts. RGBA8888 and RGB888 convert to every format; other
// sources convert to RGBA8888. False when a pair is not supported. The first form sizes `out`; the
// second writes pixelCount pixels of `to` at `out`.
bool convertPixels(const std::uint8_t* source, PixelFormat from, std::size_t pixelCount, PixelFormat to,
                   std::vector<std::uint8_t>& out);
bool convertPixels(const std::uint8_t* source, PixelFormat from, std::size_t pixelCount, PixelFormat to,
                   std::uint8_t* out);

}  // namespace brisk
