/*
 * Builds small picture files byte by byte in memory and checks what Image makes of them: the
 * format, size and pixels it decodes, or a refusal that leaves it empty and logs why. The builders
 * stack: pvr3 lays out a plain PVR file with put32, ccz compresses any bytes into a container, and
 * pngChunk appends one chunk to a PNG under construction. A test can therefore damage one layer
 * and keep the others valid. PNGs that should load come from Image itself, through savePng or
 * encodePng.
 */
#include "engine/render/Image.h"

#include <zlib.h>

#include <cstring>

#include "engine/base/Log.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/TempFolder.h"

namespace brisk::testing {
namespace {

// Appends the low byte first whatever the host's byte order: 0x8015 goes out as 15 80 00 00.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A version 3 PVR header for an uncompressed layout named by channels and bit counts.
std::vector<std::uint8_t> pvr3(const char* channels, std::array<std::uint8_t, 4> bits, int w, int h,
                               const std::vector<std::uint8_t>& pixels, bool premultiplied) {
    std::vector<std::uint8_t> out;
    put32(out, 0x03525650);
    // Bit 1 of the flags tells the loader that the colours are already multiplied by alpha.
    put32(out, premultiplied ? 2u : 0u);
    // Four channel letters, then four bit counts; unused places stay zero. RGB565 gives r, g, b,
    // 0, 5, 6, 5, 0. The copy stops at the terminator, so a short name such as "a" is not read
    // past its end.
    std::uint8_t code[8] = {};
    for (int i = 0; i < 4 && channels[i] != '\0'; ++i) code[i] = static_cast<std::uint8_t>(channels[i]);
    for (int i = 0; i < 4; ++i) code[4 + i] = bits[static_cast<std::size_t>(i)];
    out.insert(out.end(), code, code + 8);
    put32(out, 0);  // colour space
    put32(out, 0);  // channel type
    // Height comes before width here, the reverse of the parameters.
    put32(out, static_cast<std::uint32_t>(h));
    put32(out, static_cast<std::uint32_t>(w));
    put32(out, 1);  // depth
    put32(out, 1);  // surfaces
    put32(out, 1);  // faces
    put32(out, 1);  // mipmaps
    put32(out, 4);  // metadata bytes, skipped
    // Filler. A loader that ignored the metadata length would take these four bytes for the first
    // pixels and shift all the rest.
    put32(out, 0xdeadbeef);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// Wraps bytes in a 16-byte header followed by one zlib stream. The header ends with the unpacked
// length, high byte first, unlike put32: 24 bytes are declared as 0, 0, 0, 24.
std::vector<std::uint8_t> ccz(const std::vector<std::uint8_t>& plain) {
    // An upper bound for the buffer at first; compress overwrites it with the real length, and
    // only that many bytes are copied out below.
    uLongf length = compressBound(static_cast<uLong>(plain.size()));
    std::vector<std::uint8_t> packed(length);
    compress(packed.data(), &length, plain.data(), static_cast<uLong>(plain.size()));
    std::vector<std::uint8_t> out = {'C', 'C', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0};
    auto n = static_cast<std::uint32_t>(plain.size());
    out.push_back(static_cast<std::uint8_t>(n >> 24));
    out.push_back(static_cast<std::uint8_t>(n >> 16));
    out.push_back(static_cast<std::uint8_t>(n >> 8));
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), packed.begin(), packed.begin() + static_cast<long>(length));
    return out;
}

TEST(ImageTest, PngRoundTripPremultipliesOnLoad) {
    testsupport::TempFolder folder;
    Image source;
    // Straight colours: opaque red, half-transparent white.
    ASSERT_TRUE(source.setPixels(2, 1, PixelFormat::RGBA8888, {255, 0, 0, 255, 255, 255, 255, 128}, false));
    // Written with alpha and from straight colours, so any multiplying seen below was done by the
    // load.
    ASSERT_TRUE(source.savePng(folder.file("a.png"), true));
    Image loaded;
    ASSERT_TRUE(loaded.loadFile(folder.file("a.png")));
    EXPECT_EQ(loaded.format(), PixelFormat::RGBA8888);
    EXPECT_TRUE(loaded.premultiplied());
    EXPECT_EQ(loaded.rgbaAt(0, 0), rgba(255, 0, 0, 255));
    // White at alpha 128 becomes 255 * 128 / 255 = 128 in each colour channel.
    EXPECT_EQ(loaded.rgbaAt(1, 0), rgba(128, 128, 128, 128));

    // Saving a premultiplied image writes straight colours again; without alpha it is RGB.
    ASSERT_TRUE(loaded.savePng(folder.file("b.png"), false));
    Image opaque;
    ASSERT_TRUE(opaque.loadFile(folder.file("b.png")));
    EXPECT_EQ(opaque.format(), PixelFormat::RGB888);
    // The 128 grey is divided by its alpha again, 128 * 255 / 128 = 255, and with alpha dropped
    // the pixel is opaque white.
    EXPECT_EQ(opaque.rgbaAt(1, 0), rgba(255, 255, 255, 255));
}

TEST(ImageTest, ReadsEveryPvrLayoutInsideCcz) {
    struct Case {
        const char* channels;
        std::array<std::uint8_t, 4> bits;
        PixelFormat format;
        std::vector<std::uint8_t> pixel;  // one pixel in the layout, little-endian
        std::uint32_t expected;
    };
    // Narrow channels widen to the full 0 to 255 range: a 4-bit 8 becomes 8 * 17 = 136 and a 5-bit
    // 31 becomes 255. A layout without alpha reads as opaque, and A8 reads as white with the
    // stored alpha.
    const Case cases[] = {
        {"rgba", {8, 8, 8, 8}, PixelFormat::RGBA8888, {10, 20, 30, 40}, rgba(10, 20, 30, 40)},
        {"rgb", {8, 8, 8, 0}, PixelFormat::RGB888, {10, 20, 30}, rgba(10, 20, 30, 255)},
        // 565: red 31, green 0, blue 31 -> 0xF81F.
        {"rgb", {5, 6, 5, 0}, PixelFormat::RGB565, {0x1F, 0xF8}, rgba(255, 0, 255, 255)},
        // 4444: r 15, g 0, b 8, a 15 -> 0xF08F.
        {"rgba", {4, 4, 4, 4}, PixelFormat::RGBA4444, {0x8F, 0xF0}, rgba(255, 0, 136, 255)},
        {"a", {8, 0, 0, 0}, PixelFormat::A8, {77}, rgba(255, 255, 255, 77)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pixelFormatName(c.format));
        std::vector<std::uint8_t> pixels;
        for (int i = 0; i < 6; ++i) pixels.insert(pixels.end(), c.pixel.begin(), c.pixel.end());
        // Marked premultiplied so that the load leaves the values alone; otherwise the first
        // case's 10, 20, 30 would be scaled by its alpha of 40. The unequal sides, 3 by 2, would
        // show a swapped width and height.
        std::vector<std::uint8_t> file = ccz(pvr3(c.channels, c.bits, 3, 2, pixels, true));
        Image image;
        ASSERT_TRUE(image.loadBytes(file.data(), file.size(), "test.pvr.ccz"));
        EXPECT_EQ(image.format(), c.format);
        EXPECT_EQ(image.width(), 3);
        EXPECT_EQ(image.height(), 2);
        // The last pixel, so the offset depends on the row length, the pixel size and the header
        // length all being right.
        EXPECT_EQ(hex(image.rgbaAt(2, 1)), hex(c.expected));
    }
}

// The older header is 13 words, 52 bytes, and starts with its own length. Its magic is the twelfth
// word, at byte 44, so a loader cannot recognise it from the first four bytes as it can version 3.
TEST(ImageTest, ReadsVersionTwoHeaders) {
    std::vector<std::uint8_t> file;
    put32(file, 52);       // header length
    put32(file, 1);        // height
    put32(file, 2);        // width
    put32(file, 0);        // mipmaps
    put32(file, 0x8015);   // flags: RGB888
    // Two pixels of three bytes each.
    put32(file, 6);        // data length
    put32(file, 24);       // bits per pixel
    for (int i = 0; i < 4; ++i) put32(file, 0);  // channel masks
    put32(file, 0x21525650);
    put32(file, 1);
    file.insert(file.end(), {1, 2, 3, 4, 5, 6});
    Image image;
    ASSERT_TRUE(image.loadBytes(file.data(), file.size()));
    EXPECT_EQ(image.format(), PixelFormat::RGB888);
    EXPECT_EQ(image.rgbaAt(1, 0), rgba(4, 5, 6, 255));
}

TEST(ImageTest, BadDataFailsWithALogLine) {
    std::vector<std::uint8_t> rgbaPixels(3 * 2 * 4, 1);
    std::vector<std::uint8_t> truncated = pvr3("rgba", {8, 8, 8, 8}, 3, 2, rgbaPixels, false);
    // The file is 52 bytes of header, 4 of metadata and 24 of pixels; at 79 bytes the last pixel
    // lacks one.
    truncated.resize(truncated.size() - 1);
    std::vector<std::uint8_t> badZlib = ccz(rgbaPixels);
    // Byte 20 lies past the 16-byte header, inside the zlib stream, so the container still looks
    // right and only the unpacking can fail.
    badZlib[20] ^= 0xff;
    // The 8 bytes are exactly one pixel of four 16-bit channels, so the size fits and the layout
    // alone is the reason to refuse.
    std::vector<std::uint8_t> unknownLayout = pvr3("rgba", {16, 16, 16, 16}, 1, 1, std::vector<std::uint8_t>(8), false);
    const std::string junk = "definitely not an image";
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {{"truncated", truncated}, {"corrupt", badZlib}, {"layout", unknownLayout},
                          {"junk", std::vector<std::uint8_t>(junk.begin(), junk.end())}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so a line logged for one cannot satisfy the check of
        // another.
        LogCapture log;
        Image image;
        EXPECT_FALSE(image.loadBytes(c.bytes.data(), c.bytes.size(), c.name));
        EXPECT_TRUE(image.empty());
        EXPECT_TRUE(log.contains(c.name)) << log.text();
    }
    LogCapture log;
    Image missing;
    EXPECT_FALSE(missing.loadFile("/nonexistent/picture.png"));
    EXPECT_TRUE(log.contains("picture.png"));
}

// One PNG chunk: big-endian length, type, data, CRC over type and data.
void pngChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    // The length counts the data alone, without the type or the CRC, so a chunk takes 12 bytes
    // more than its data.
    const auto n = static_cast<std::uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(n >> shift));
    // Taken after the length is written, which keeps the length out of the CRC. For an empty chunk
    // such as IEND the CRC covers just the type.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const auto crc = static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start)));
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(crc >> shift));
}

// Pictures whose header declares far more than their few bytes can hold (a 16384 x 16384 PNG in 69
// bytes, a .ccz of 25 bytes declaring 60 MiB) are refused before anything is allocated for them.
TEST(ImageTest, HeadersThatDeclareMoreThanTheBytesHoldAreRefused) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    pngChunk(png, "IHDR", {0, 0, 0x40, 0, 0, 0, 0x40, 0, 8, 6, 0, 0, 0});  // 16384 x 16384 RGBA
    pngChunk(png, "IDAT", {0x78, 0x9c, 0x63, 0x60, 0x60, 0x60, 0, 0, 0, 4, 0, 1});
    pngChunk(png, "IEND", {});
    // 8 bytes of signature, 3 * 12 around the chunks and 13 + 12 + 0 of data make 69.
    ASSERT_EQ(png.size(), 69u);
    // Copies only the signature. The picture would unpack to 4096 * 4096 * 4 bytes, 64 MiB, from 9
    // bytes of data.
    std::vector<std::uint8_t> bigPng(png.begin(), png.begin() + 8);  // 4096 x 4096: within the size cap
    pngChunk(bigPng, "IHDR", {0, 0, 0x10, 0, 0, 0, 0x10, 0, 8, 6, 0, 0, 0});
    pngChunk(bigPng, "IDAT", {0x78, 0x9c, 0x63, 0, 0, 0, 1, 0, 1});
    pngChunk(bigPng, "IEND", {});
    std::vector<std::uint8_t> cczBomb = {'C', 'C', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0, 0x03, 0xc0, 0, 0};  // 60 MiB
    for (std::uint8_t b : {0x78, 0x9c, 0x63, 0x60, 0x18, 0x05, 0x00, 0x00, 0x01}) cczBomb.push_back(b);
    ASSERT_EQ(cczBomb.size(), 25u);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* logged;
    };
    // The expected text tells the two checks apart: the first picture fails on its dimensions, the
    // other two on the declared size against the bytes present.
    const Case cases[] = {
        {"huge.png", png, "too large"},
        {"big.png", bigPng, "more than its"},
        {"bomb.ccz", cczBomb, "more than its"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Image image;
        EXPECT_FALSE(image.loadBytes(c.bytes.data(), c.bytes.size(), c.name));
        EXPECT_TRUE(image.empty());
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
    }
}

// The bound leaves room for the best compression zlib reaches: a solid 1024 x 1024 picture loads from
// its .ccz and its PNG.
TEST(ImageTest, HighlyCompressedPicturesStillLoad) {
    // 4 MiB of one byte value packs close to deflate's limit of about 1032 to 1, leaving a few
    // KiB. A stricter bound on declared size would refuse these valid files.
    const int side = 1024;
    const std::vector<std::uint8_t> solid(static_cast<std::size_t>(side) * side * 4, 0x7f);
    const std::vector<std::uint8_t> packed = ccz(pvr3("rgba", {8, 8, 8, 8}, side, side, solid, false));
    Image fromCcz;
    ASSERT_TRUE(fromCcz.loadBytes(packed.data(), packed.size(), "solid.pvr.ccz"));
    EXPECT_EQ(fromCcz.width(), side);
    Image source;
    ASSERT_TRUE(source.setPixels(side, side, PixelFormat::RGBA8888, solid, false));
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(source.encodePng(png, true));
    Image fromPng;
    ASSERT_TRUE(fromPng.loadBytes(png.data(), png.size(), "solid.png"));
    EXPECT_EQ(fromPng.height(), side);
}

}  // namespace
}  // namespace brisk::testing
