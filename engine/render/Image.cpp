/*
 * Turns PNG, PVR and .ccz bytes into tightly packed pixels, and pixels back into PNG. loadBytes
 * empties the image, picks a decoder by the leading bytes and hands over; the .ccz decoder
 * inflates into a buffer and passes that on to the PVR or PNG decoder. The decoders check sizes
 * against limits and against the bytes present before they allocate pixels, and store their result
 * through setPixels as their last step, so a failed decode leaves the image empty. The
 * premultiplied flag travels with the pixels, since the PNG writer needs it to restore straight
 * colours.
 */
#include "engine/render/Image.h"

#include <png.h>
#include <zlib.h>

#include <atomic>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/platform/Files.h"

namespace brisk {

namespace {

// Read by decodes on worker threads too.
std::atomic<bool> premultiplyOnLoadFlag{true};

// Four bytes of tag, two of compression, two of version, four reserved and four of length.
constexpr std::size_t kCczHeaderSize = 16;
constexpr std::size_t kPvr2HeaderSize = 52;
constexpr std::size_t kPvr3HeaderSize = 52;
constexpr std::uint32_t kPvr3Version = 0x03525650;  // "PVR\3" read little-endian
constexpr std::uint32_t kPvr2Tag = 0x21525650;      // "PVR!"
constexpr std::uint32_t kPvr3Premultiplied = 0x02;
// Largest image the loaders accept, a guard against corrupt headers.
constexpr std::uint32_t kMaxImageSide = 16384;
// Largest decoded picture (4096 x 4096 RGBA): what one load may allocate.
constexpr std::uint64_t kMaxImageBytes = std::uint64_t{64} << 20;
// Deflate never inflates beyond about 1032:1, so a compressed body cannot hold more than this many
// bytes per byte present; and a PNG's decoded pixels are at most 32 times its filtered rows (1-bit
// grey shown as RGBA). A header that declares more than the bytes present can hold is refused before
// anything is allocated for it.
constexpr std::uint64_t kMaxDeflateRatio = 1032;
constexpr std::uint64_t kMaxPngExpansion = 32;

// The added 64 leaves room for very small bodies. 100 compressed bytes with an expansion of 1 may
// declare up to 100 * 1032 + 64 = 103264 bytes. The product is taken in 64 bits so that a large
// file cannot wrap it.
bool inflatesTo(std::uint64_t declared, std::size_t compressedBytes, std::uint64_t expansion) {
    return declared <= (static_cast<std::uint64_t>(compressedBytes) * kMaxDeflateRatio + 64) * expansion;
}

// Put together byte by byte, so neither the alignment of p nor the byte order of the machine
// matters. The caller makes sure that four bytes are there.
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint32_t be32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

std::uint64_t le64(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(le32(p)) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
}

// Works in place on 8-bit RGBA and leaves alpha as it is. Adding 127 before the division rounds to
// the nearest value: colour 200 at alpha 128 gives (25600 + 127) / 255 = 100. Running it twice
// would darken the colours, so the result has to be marked as premultiplied.
void premultiply(std::vector<std::uint8_t>& rgba) {
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        unsigned a = rgba[i + 3];
        for (int c = 0; c < 3; ++c) rgba[i + c] = static_cast<std::uint8_t>((rgba[i + c] * a + 127) / 255);
    }
}

// PVR version 3 names uncompressed layouts by channel letters and bit counts packed into 64 bits.
bool pvr3Format(std::uint64_t code, PixelFormat& out) {
    // Letters fill the low four bytes, first letter lowest, and bit counts the high four in the
    // same order. "rgb" with 5, 6, 5 becomes 0x0005060500626772; the missing fourth channel stays
    // zero in both halves.
    auto layout = [](const char* channels, std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
        std::uint64_t v = 0;
        for (int i = 0; i < 4 && channels[i] != '\0'; ++i) v |= static_cast<std::uint64_t>(channels[i]) << (8 * i);
        v |= static_cast<std::uint64_t>(a) << 32 | static_cast<std::uint64_t>(b) << 40 |
             static_cast<std::uint64_t>(c) << 48 | static_cast<std::uint64_t>(d) << 56;
        return v;
    };
    struct Known {
        std::uint64_t code;
        PixelFormat format;
    };
    const Known known[] = {
        {layout("rgba", 8, 8, 8, 8), PixelFormat::RGBA8888}, {layout("rgb", 8, 8, 8, 0), PixelFormat::RGB888},
        {layout("rgb", 5, 6, 5, 0), PixelFormat::RGB565},    {layout("rgba", 4, 4, 4, 4), PixelFormat::RGBA4444},
        {layout("rgba", 5, 5, 5, 1), PixelFormat::RGB5A1},   {layout("a", 8, 0, 0, 0), PixelFormat::A8},
        {layout("l", 8, 0, 0, 0), PixelFormat::I8},          {layout("la", 8, 8, 0, 0), PixelFormat::AI88},
    };
    // The whole 64-bit code has to match, so the same channels in another order or with other bit
    // counts are refused, and `out` is then left alone.
    for (const Known& k : known) {
        if (k.code == code) {
            out = k.format;
            return true;
        }
    }
    return false;
}

// Takes the pixel type already cut down to its low byte. An unlisted type returns false and leaves
// `out` untouched.
bool pvr2Format(std::uint32_t type, PixelFormat& out) {
    switch (type) {
        case 0x10: out = PixelFormat::RGBA4444; return true;
        case 0x11: out = PixelFormat::RGB5A1; return true;
        case 0x12: out = PixelFormat::RGBA8888; return true;
        case 0x13: out = PixelFormat::RGB565; return true;
        case 0x15: out = PixelFormat::RGB888; return true;
        case 0x16: out = PixelFormat::I8; return true;
        case 0x17: out = PixelFormat::AI88; return true;
        case 0x1B: out = PixelFormat::A8; return true;
        default: return false;
    }
}

}  // namespace

// Affects PNGs decoded from now on; images already loaded keep their pixels and their flag.
void Image::setPremultiplyOnLoad(bool premultiply) { premultiplyOnLoadFlag = premultiply; }
bool Image::premultiplyOnLoad() { return premultiplyOnLoadFlag; }

bool Image::loadFile(const std::string& nameOrPath) {
    std::vector<std::uint8_t> bytes;
    if (!Files::shared().readBytes(nameOrPath, bytes)) {
        BRISK_LOG_ERROR("image: cannot read '%s'", nameOrPath.c_str());
        return false;
    }
    return loadBytes(bytes.data(), bytes.size(), nameOrPath);
}

// Old pixels are dropped before anything is checked, so `data` must not point into this image's
// own pixels.
bool Image::loadBytes(const std::uint8_t* data, std::size_t size, const std::string& name) {
    width_ = height_ = 0;
    pixels_.clear();
    // Eight bytes are the length of the PNG signature and also cover the four-byte tag comparisons
    // below.
    if (data == nullptr || size < 8) {
        BRISK_LOG_ERROR("image: '%s' is too short to be an image", name.c_str());
        return false;
    }
    if (png_sig_cmp(data, 0, 8) == 0) return loadPng(data, size, name);
    if (std::memcmp(data, "CCZ!", 4) == 0) return loadCcz(data, size, name);
    // The size is tested before the tag is read, which matters most for version 2, whose tag sits
    // at byte 44. loadPvr relies on these tests and reads its header fields without checking the
    // size again.
    if (size >= kPvr3HeaderSize && le32(data) == kPvr3Version) return loadPvr(data, size, name);
    if (size >= kPvr2HeaderSize && le32(data + 44) == kPvr2Tag) return loadPvr(data, size, name);
    BRISK_LOG_ERROR("image: '%s' is neither PNG, PVR nor a .ccz container", name.c_str());
    return false;
}

// The byte count must match exactly: 2x2 pixels of RGB565 need 8 bytes, and 7 or 9 are refused. On
// refusal the members keep their former values.
bool Image::setPixels(int width, int height, PixelFormat format, std::vector<std::uint8_t> pixels, bool premultiplied) {
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * bytesPerPixel(format)) {
        // Negative sides count as zero here; cast to size_t as they are, they would print as huge
        // numbers.
        BRISK_LOG_ERROR("image: %dx%d %s pixels need %zu bytes, got %zu", width, height, pixelFormatName(format),
                        static_cast<std::size_t>(width > 0 ? width : 0) * static_cast<std::size_t>(height > 0 ? height : 0) *
                            bytesPerPixel(format),
                        pixels.size());
        return false;
    }
    width_ = width;
    height_ = height;
    format_ = format;
    premultiplied_ = premultiplied;
    pixels_ = std::move(pixels);
    return true;
}

bool Image::loadPng(const std::uint8_t* data, std::size_t size, const std::string& name) {
    png_image image;
    // Zeroing also clears libpng's internal pointer, which the simplified read API requires along
    // with the version field.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        BRISK_LOG_ERROR("image: '%s' is not a readable PNG: %s", name.c_str(), image.message);
        return false;
    }
    bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Asks libpng for 8-bit RGB or RGBA whatever the file stores, palette, grey or 16-bit. It has
    // to be set before PNG_IMAGE_SIZE, which works out the bytes per pixel from this field.
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    const std::uint64_t decoded = PNG_IMAGE_SIZE(image);
    // The side limits also guard the size itself: 16384 * 16384 * 4 is 2^30, which fits in 32
    // bits, so the product cannot have wrapped once both sides pass.
    if (image.width > kMaxImageSide || image.height > kMaxImageSide || decoded > kMaxImageBytes) {
        BRISK_LOG_ERROR("image: '%s' is too large (%ux%u)", name.c_str(), image.width, image.height);
        // After a successful begin the image owns decoder state, which a return before the
        // finishing read has to release.
        png_image_free(&image);
        return false;
    }
    if (!inflatesTo(decoded, size, kMaxPngExpansion)) {
        BRISK_LOG_ERROR("image: '%s' declares %ux%u, more than its %zu bytes can hold", name.c_str(), image.width,
                        image.height, size);
        png_image_free(&image);
        return false;
    }
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows from the top, the layout setPixels expects. No
    // background colour is needed because alpha is kept whenever the file has it.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        BRISK_LOG_ERROR("image: '%s' PNG decoding failed: %s", name.c_str(), image.message);
        png_image_free(&image);
        return false;
    }
    // The flag is read once, so the pixels and the mark stored with them agree even if another
    // thread changes it meanwhile. Pictures without alpha are never marked.
    const bool premultiplied = alpha && premultiplyOnLoadFlag.load();
    if (premultiplied) premultiply(pixels);
    return setPixels(static_cast<int>(image.width), static_cast<int>(image.height),
                     alpha ? PixelFormat::RGBA8888 : PixelFormat::RGB888, std::move(pixels), premultiplied);
}

bool Image::loadCcz(const std::uint8_t* data, std::size_t size, const std::string& name) {
    // Header: "CCZ!", big-endian u16 compression (0 = zlib), u16 version, u32 reserved, u32 plain length.
    if (size < kCczHeaderSize) {
        BRISK_LOG_ERROR("image: '%s' has a truncated .ccz header", name.c_str());
        return false;
    }
    unsigned compression = (static_cast<unsigned>(data[4]) << 8) | data[5];
    std::uint32_t plainLength = be32(data + 12);
    if (compression != 0) {
        BRISK_LOG_ERROR("image: '%s' uses .ccz compression %u; only zlib (0) is read", name.c_str(), compression);
        return false;
    }
    // The plain data is a picture file (PVR or PNG), at most its pixels and a header.
    if (plainLength == 0 || plainLength > kMaxImageBytes + 4096) {
        BRISK_LOG_ERROR("image: '%s' declares an unusable length %u", name.c_str(), plainLength);
        return false;
    }
    // The subtraction cannot wrap, because the header size was checked above. Expansion is 1 here
    // since the inflated bytes are the declared bytes themselves.
    if (!inflatesTo(plainLength, size - kCczHeaderSize, 1)) {
        BRISK_LOG_ERROR("image: '%s' declares %u plain bytes, more than its %zu bytes can hold", name.c_str(),
                        plainLength, size - kCczHeaderSize);
        return false;
    }
    std::vector<std::uint8_t> plain(plainLength);
    uLongf outLength = plainLength;
    int result = uncompress(plain.data(), &outLength, data + kCczHeaderSize, static_cast<uLong>(size - kCczHeaderSize));
    // A stream that ends early can still return Z_OK with fewer bytes, so the length is compared
    // as well; otherwise the rest of the buffer would pass as zeros.
    if (result != Z_OK || outLength != plainLength) {
        BRISK_LOG_ERROR("image: '%s' does not inflate (zlib %d, %lu of %u bytes)", name.c_str(), result,
                        static_cast<unsigned long>(outLength), plainLength);
        return false;
    }
    // Only PVR and PNG are tried, so a container inside a container is refused and the nesting
    // ends here. `plain` may die on return, as the decoders build their own pixel vector.
    if (plain.size() >= kPvr3HeaderSize && le32(plain.data()) == kPvr3Version) return loadPvr(plain.data(), plain.size(), name);
    if (plain.size() >= kPvr2HeaderSize && le32(plain.data() + 44) == kPvr2Tag) return loadPvr(plain.data(), plain.size(), name);
    if (plain.size() >= 8 && png_sig_cmp(plain.data(), 0, 8) == 0) return loadPng(plain.data(), plain.size(), name);
    BRISK_LOG_ERROR("image: '%s' holds neither PVR nor PNG data", name.c_str());
    return false;
}

// Needs at least the 52 header bytes, which both callers check. It copies one picture of width by
// height from the start of the pixel data and ignores whatever follows it, such as smaller mip
// levels.
bool Image::loadPvr(const std::uint8_t* data, std::size_t size, const std::string& name) {
    PixelFormat format = PixelFormat::RGBA8888;
    std::uint32_t width = 0, height = 0;
    std::size_t offset = 0;
    bool premultiplied = true;
    if (le32(data) == kPvr3Version) {
        std::uint32_t flags = le32(data + 4);
        std::uint64_t code = le64(data + 8);
        height = le32(data + 24);
        width = le32(data + 28);
        std::uint32_t metadata = le32(data + 48);
        if (!pvr3Format(code, format)) {
            BRISK_LOG_ERROR("image: '%s' has an unsupported PVR pixel layout 0x%016llx", name.c_str(),
                            static_cast<unsigned long long>(code));
            return false;
        }
        premultiplied = (flags & kPvr3Premultiplied) != 0;
        // Metadata lies between the header and the pixels: with 15 bytes of it the pixels start at
        // 52 + 15 = 67.
        offset = kPvr3HeaderSize + metadata;
    } else {
        height = le32(data + 4);
        width = le32(data + 8);
        // The pixel type is the low byte of the flags word; the other bits are not looked at.
        std::uint32_t type = le32(data + 16) & 0xff;
        if (!pvr2Format(type, format)) {
            BRISK_LOG_ERROR("image: '%s' has an unsupported PVR pixel type 0x%x", name.c_str(), type);
            return false;
        }
        // Version 2 headers carry no premultiplication flag; our asset tool writes premultiplied colours.
        offset = le32(data);
    }
    // Done before the multiplication below, which with these limits stays at or under 2^30 bytes
    // for four-byte pixels.
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) {
        BRISK_LOG_ERROR("image: '%s' has a bad PVR size %ux%u", name.c_str(), width, height);
        return false;
    }
    std::size_t needed = static_cast<std::size_t>(width) * height * bytesPerPixel(format);
    // `offset > size` has to come first: the unsigned subtraction would otherwise wrap to a huge
    // number and let a truncated file through.
    if (offset > size || size - offset < needed) {
        BRISK_LOG_ERROR("image: '%s' PVR data is truncated (%zu bytes for %ux%u %s)", name.c_str(),
                        size > offset ? size - offset : 0, width, height, pixelFormatName(format));
        return false;
    }
    std::vector<std::uint8_t> pixels(data + offset, data + offset + needed);
    // The header's flag, or the version 2 default, counts only for layouts that have alpha.
    return setPixels(static_cast<int>(width), static_cast<int>(height), format, std::move(pixels),
                     premultiplied && pixelFormatHasAlpha(format));
}

// The new pixels go to a separate buffer, so a failed conversion leaves the image as it was.
// Losing alpha clears the premultiplied mark but does not divide the colours back out; gaining
// alpha keeps the mark as it stands.
bool Image::convertTo(PixelFormat format) {
    if (format == format_) return true;
    std::vector<std::uint8_t> out;
    if (!convertPixels(pixels_.data(), format_, static_cast<std::size_t>(width_) * height_, format, out)) {
        BRISK_LOG_ERROR("image: cannot convert %s to %s", pixelFormatName(format_), pixelFormatName(format));
        return false;
    }
    pixels_ = std::move(out);
    format_ = format;
    if (!pixelFormatHasAlpha(format)) premultiplied_ = false;
    return true;
}

void Image::flipVertically() {
    std::size_t row = static_cast<std::size_t>(width_) * bytesPerPixel(format_);
    std::vector<std::uint8_t> scratch(row);
    // Swaps rows from the outside in. With 5 rows it swaps 0 with 4 and 1 with 3, and the middle
    // row stays; an empty image does nothing.
    for (int y = 0; y < height_ / 2; ++y) {
        std::uint8_t* a = pixels_.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = pixels_.data() + static_cast<std::size_t>(height_ - 1 - y) * row;
        std::memcpy(scratch.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, scratch.data(), row);
    }
}

// Red is in the top byte and alpha in the lowest: opaque red is 0xff0000ff. Outside the picture,
// and for an empty image, the result is 0, the same as a transparent black pixel. Each call
// allocates a small vector, so long scans are better done on pixels().
std::uint32_t Image::rgbaAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    std::vector<std::uint8_t> one;
    std::size_t bpp = bytesPerPixel(format_);
    convertPixels(pixels_.data() + (static_cast<std::size_t>(y) * width_ + x) * bpp, format_, 1, PixelFormat::RGBA8888, one);
    return (static_cast<std::uint32_t>(one[0]) << 24) | (static_cast<std::uint32_t>(one[1]) << 16) |
           (static_cast<std::uint32_t>(one[2]) << 8) | one[3];
}

// Works on a converted copy, so the image itself keeps its format and its premultiplied colours.
bool Image::encodePng(std::vector<std::uint8_t>& out, bool withAlpha) const {
    if (empty()) {
        BRISK_LOG_ERROR("image: nothing to encode");
        return false;
    }
    std::vector<std::uint8_t> rgba;
    if (!convertPixels(pixels_.data(), format_, static_cast<std::size_t>(width_) * height_, PixelFormat::RGBA8888, rgba)) {
        BRISK_LOG_ERROR("image: cannot encode %s as PNG", pixelFormatName(format_));
        return false;
    }
    if (premultiplied_) {
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
            unsigned a = rgba[i + 3];
            // Alpha 0 would divide by zero and its colour cannot be recovered; at alpha 255 the
            // colours are already straight.
            if (a == 0 || a == 255) continue;
            for (int c = 0; c < 3; ++c) {
                // Half of alpha is added for rounding. Stored colour 100 at alpha 128 gives (25500
                // + 64) / 128 = 199, where 200 went in, so a round trip can lose a step. A colour
                // larger than its alpha, such as 200 at alpha 100, comes to 510 and is clamped.
                unsigned v = (rgba[i + c] * 255u + a / 2) / a;
                rgba[i + c] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
            }
        }
    }
    std::vector<std::uint8_t> pixels;
    if (withAlpha) {
        pixels = std::move(rgba);
    } else {
        // Alpha is dropped after the division, so translucent pixels keep their full colour and
        // are not blended with a background.
        convertPixels(rgba.data(), PixelFormat::RGBA8888, static_cast<std::size_t>(width_) * height_, PixelFormat::RGB888, pixels);
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_);
    image.height = static_cast<png_uint_32>(height_);
    image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t length = 0;
    // With a null buffer libpng only works out the length needed; the second call does the
    // writing. `out` is not touched until this one has succeeded.
    if (!png_image_write_to_memory(&image, nullptr, &length, 0, pixels.data(), 0, nullptr)) {
        BRISK_LOG_ERROR("image: PNG encoding failed: %s", image.message);
        return false;
    }
    out.resize(length);
    if (!png_image_write_to_memory(&image, out.data(), &length, 0, pixels.data(), 0, nullptr)) {
        BRISK_LOG_ERROR("image: PNG encoding failed: %s", image.message);
        return false;
    }
    // The second call sets `length` to the bytes really written, and the vector is cut to that.
    out.resize(length);
    return true;
}

// Encoding comes first, so an image that cannot be encoded never touches the file at `path`.
bool Image::savePng(const std::string& path, bool withAlpha) const {
    std::vector<std::uint8_t> bytes;
    if (!encodePng(bytes, withAlpha)) return false;
    if (!Files::shared().writeBytes(path, bytes.data(), bytes.size())) {
        BRISK_LOG_ERROR("image: cannot write '%s'", path.c_str());
        return false;
    }
    return true;
}

}  // namespace brisk
