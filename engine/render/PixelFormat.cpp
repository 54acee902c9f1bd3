/*
 * Describes the pixel layouts and converts between them. A conversion either copies, drops the
 * alpha byte in a tight loop, or goes pixel by pixel through 8-bit RGBA: readRgba widens the
 * source and writePixel narrows it to the target. The 16-bit layouts are treated as two bytes with
 * the low one first on both sides, so buffers need no alignment and the result does not depend on
 * the processor's byte order.
 */
#include "engine/render/PixelFormat.h"

#include <cstring>

namespace brisk {

const char* pixelFormatName(PixelFormat format) {
    switch (format) {
        case PixelFormat::RGBA8888: return "RGBA8888";
        case PixelFormat::RGB888: return "RGB888";
        case PixelFormat::RGB565: return "RGB565";
        case PixelFormat::RGBA4444: return "RGBA4444";
        case PixelFormat::RGB5A1: return "RGB5A1";
        case PixelFormat::A8: return "A8";
        case PixelFormat::I8: return "I8";
        case PixelFormat::AI88: return "AI88";
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // when a new format is not handled.
    return "?";
}

std::size_t bytesPerPixel(PixelFormat format) {
    switch (format) {
        case PixelFormat::RGBA8888: return 4;
        case PixelFormat::RGB888: return 3;
        case PixelFormat::RGB565:
        case PixelFormat::RGBA4444:
        case PixelFormat::RGB5A1:
        case PixelFormat::AI88: return 2;
        case PixelFormat::A8:
        case PixelFormat::I8: return 1;
    }
    // A value outside the enum counts as the widest layout.
    return 4;
}

bool pixelFormatHasAlpha(PixelFormat format) {
    switch (format) {
        case PixelFormat::RGBA8888:
        case PixelFormat::RGBA4444:
        case PixelFormat::RGB5A1:
        case PixelFormat::A8:
        case PixelFormat::AI88: return true;
        // RGB888, RGB565 and I8 store no alpha; a new format with alpha must be added above or it
        // lands here.
        default: return false;
    }
}

namespace {

// Reads one pixel of a supported source as 8-bit RGBA.
void readRgba(const std::uint8_t* p, PixelFormat from, std::uint8_t rgba[4]) {
    // Scales a value of a few bits to 0..255 with rounding, so that the largest value becomes
    // exactly 255. For 5 bits, 16 gives (4080 + 15) / 31 = 132 and 31 gives 255.
    auto expand = [](unsigned value, unsigned bits) {
        unsigned max = (1u << bits) - 1u;
        return static_cast<std::uint8_t>((value * 255u + max / 2u) / max);
    };
    // A one-byte format reads its own byte twice here, since p[1] would lie past the end of the
    // buffer on the last pixel.
    std::uint16_t packed = static_cast<std::uint16_t>(p[0] | (p[bytesPerPixel(from) > 1 ? 1 : 0] << 8));
    switch (from) {
        case PixelFormat::RGBA8888: std::memcpy(rgba, p, 4); break;
        case PixelFormat::RGB888: rgba[0] = p[0], rgba[1] = p[1], rgba[2] = p[2], rgba[3] = 255; break;
        case PixelFormat::RGB565:
            rgba[0] = expand(packed >> 11, 5), rgba[1] = expand((packed >> 5) & 0x3f, 6);
            rgba[2] = expand(packed & 0x1f, 5), rgba[3] = 255;
            break;
        case PixelFormat::RGBA4444:
            rgba[0] = expand(packed >> 12, 4), rgba[1] = expand((packed >> 8) & 0xf, 4);
            rgba[2] = expand((packed >> 4) & 0xf, 4), rgba[3] = expand(packed & 0xf, 4);
            break;
        case PixelFormat::RGB5A1:
            rgba[0] = expand(packed >> 11, 5), rgba[1] = expand((packed >> 6) & 0x1f, 5);
            rgba[2] = expand((packed >> 1) & 0x1f, 5), rgba[3] = (packed & 1) ? 255 : 0;
            break;
        // An alpha-only pixel reads as white, with the stored byte as its alpha.
        case PixelFormat::A8: rgba[0] = rgba[1] = rgba[2] = 255, rgba[3] = p[0]; break;
        case PixelFormat::I8: rgba[0] = rgba[1] = rgba[2] = p[0], rgba[3] = 255; break;
        case PixelFormat::AI88: rgba[0] = rgba[1] = rgba[2] = p[0], rgba[3] = p[1]; break;
    }
}

// Narrows one RGBA pixel to the target layout. Channels lose their low bits without rounding or
// dithering: 132 cut to 5 bits is 16.
void writePixel(const std::uint8_t rgba[4], PixelFormat to, std::uint8_t* out) {
    auto cut = [](std::uint8_t value, unsigned bits) { return static_cast<unsigned>(value) >> (8u - bits); };
    // Low byte first, to match the way readRgba joins the two bytes: 0xFC00 is written as 0x00,
    // 0xFC.
    auto put16 = [out](unsigned v) {
        out[0] = static_cast<std::uint8_t>(v & 0xff);
        out[1] = static_cast<std::uint8_t>(v >> 8);
    };
    switch (to) {
        case PixelFormat::RGBA8888: std::memcpy(out, rgba, 4); break;
        case PixelFormat::RGB888: out[0] = rgba[0], out[1] = rgba[1], out[2] = rgba[2]; break;
        // The colour (255, 128, 0) becomes 31, 32 and 0, packed as 0xFC00.
        case PixelFormat::RGB565: put16((cut(rgba[0], 5) << 11) | (cut(rgba[1], 6) << 5) | cut(rgba[2], 5)); break;
        case PixelFormat::RGBA4444:
            put16((cut(rgba[0], 4) << 12) | (cut(rgba[1], 4) << 8) | (cut(rgba[2], 4) << 4) | cut(rgba[3], 4));
            break;
        case PixelFormat::RGB5A1:
            // The single alpha bit is set from 128 upwards, so 127 turns fully transparent.
            put16((cut(rgba[0], 5) << 11) | (cut(rgba[1], 5) << 6) | (cut(rgba[2], 5) << 1) | (rgba[3] >= 128 ? 1 : 0));
            break;
        case PixelFormat::A8: out[0] = rgba[3]; break;
        // Intensity comes from the red channel alone, not from a mix of the three; AI88 below does
        // the same.
        case PixelFormat::I8: out[0] = rgba[0]; break;
        case PixelFormat::AI88: out[0] = rgba[0], out[1] = rgba[3]; break;
    }
}

}  // namespace

bool convertPixels(const std::uint8_t* source, PixelFormat from, std::size_t pixelCount, PixelFormat to,
                   std::vector<std::uint8_t>& out) {
    // The vector is resized before the pair is checked, so it changes size even when the result is
    // false. The source must not lie inside it, because resizing can move its storage.
    out.resize(pixelCount * bytesPerPixel(to));
    return convertPixels(source, from, pixelCount, to, out.data());
}

// The caller provides room for pixelCount pixels of the target format, in memory that does not
// overlap the source.
bool convertPixels(const std::uint8_t* source, PixelFormat from, std::size_t pixelCount, PixelFormat to,
                   std::uint8_t* out) {
    std::size_t inSize = bytesPerPixel(from), outSize = bytesPerPixel(to);
    if (from == to) {
        std::memcpy(out, source, pixelCount * inSize);
        return true;
    }
    // RGB565 to RGBA8888 passes, RGB565 to RGBA4444 does not. A refused pair leaves the output
    // bytes untouched.
    bool sourceOk = from == PixelFormat::RGBA8888 || from == PixelFormat::RGB888 || to == PixelFormat::RGBA8888;
    if (!sourceOk) return false;
    if (from == PixelFormat::RGBA8888 && to == PixelFormat::RGB888) {
        // An opaque texture's layout from a readback or a decoded picture: a plain loop over bytes, where
        // the general path below goes through an RGBA pixel and two switches for every pixel.
        for (std::size_t i = 0; i < pixelCount; ++i, source += 4, out += 3) {
            out[0] = source[0];
            out[1] = source[1];
            out[2] = source[2];
        }
        return true;
    }
    std::uint8_t rgba[4];
    for (std::size_t i = 0; i < pixelCount; ++i) {
        readRgba(source + i * inSize, from, rgba);
        writePixel(rgba, to, out + i * outSize);
    }
    return true;
}

}  // namespace brisk
