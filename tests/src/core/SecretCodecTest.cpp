/*
 * Checks two encodings that rest on one byte substitution table. The chained form starts with a
 * seed byte and makes each coded byte depend on the one before it; the compressed form is a zlib
 * stream with its bytes substituted. The table itself is checked first, then each form for its
 * exact layout, its round trips and its handling of empty, damaged or oversized input.
 */
#include "core/SecretCodec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> chained(const std::string& text, unsigned char seed) {
    std::vector<std::uint8_t> bytes;
    SecretCodec::encodeChained(text, seed, bytes);
    return bytes;
}

// The output starts non-empty, so an empty result means that decoding cleared it, not that it left
// it alone.
std::string decodedChain(const std::vector<std::uint8_t>& bytes) {
    std::string out = "stale";
    SecretCodec::decodeChained(bytes.data(), bytes.size(), out);
    return out;
}

std::vector<std::uint8_t> compressed(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(SecretCodec::compress(text, bytes));
    return bytes;
}

TEST(SecretCodec, TablesArePermutationAndInverse) {
    std::set<int> seen;
    for (int b = 0; b < 256; ++b) {
        const unsigned char coded = SecretCodec::codedByte(static_cast<unsigned char>(b));
        seen.insert(coded);
        EXPECT_EQ(SecretCodec::uncodedByte(coded), b);
    }
    // 256 distinct codes for 256 inputs mean that no two bytes share a code, so each can be
    // undone.
    EXPECT_EQ(seen.size(), 256u);
}

// Every encoded file of the package and every save depends on these values.
TEST(SecretCodec, TableIsPinned) {
    unsigned long sum = 0;
    // Multiplying by 31 at each step makes the sum depend on the order of the entries, not just
    // their values. Unsigned overflow wraps by definition, and the pinned result needs an unsigned
    // long of 64 bits.
    for (int b = 0; b < 256; ++b) sum = sum * 31 + SecretCodec::codedByte(static_cast<unsigned char>(b));
    const unsigned char first[4] = {SecretCodec::codedByte(0), SecretCodec::codedByte(1), SecretCodec::codedByte(2),
                                    SecretCodec::codedByte(255)};
    const std::string pinned = std::to_string(first[0]) + "," + std::to_string(first[1]) + "," +
                               std::to_string(first[2]) + "," + std::to_string(first[3]) + "/" + std::to_string(sum);
    EXPECT_EQ(pinned, "170,30,139,227/10345406550207714034");
}

TEST(SecretCodec, ChainedEncodingFollowsTheFormula) {
    const std::string text = "{\"a\":1}";
    const auto bytes = chained(text, 200);
    ASSERT_EQ(bytes.size(), text.size() + 1);
    // The seed is stored as it is in front of the text, so 7 characters give 8 bytes.
    EXPECT_EQ(bytes[0], 200);
    // For i = 1 the character { is 123 and the seed 200; the sum 323 wraps to 67, so bytes[1] must
    // be codedByte(67).
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        // c[i] = E[(p[i] + c[i-1]) mod 256]: the chain runs on the previous encoded byte.
        const unsigned char sum = static_cast<unsigned char>(static_cast<unsigned char>(text[i - 1]) + bytes[i - 1]);
        EXPECT_EQ(bytes[i], SecretCodec::codedByte(sum)) << i;
    }
}

TEST(SecretCodec, ChainedRoundTripsAllByteValuesWithWrapAround) {
    std::string text;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b) text.push_back(static_cast<char>(b));  // sums pass 255 and wrap
    for (unsigned char seed : {0, 1, 128, 255}) EXPECT_EQ(decodedChain(chained(text, static_cast<unsigned char>(seed))), text);
}

TEST(SecretCodec, ChainedSeedsGiveDifferentFilesForTheSameText) {
    const auto a = chained("same text", 3);
    const auto b = chained("same text", 4);
    EXPECT_NE(a, b);
    // The seed travels as the first byte, so decoding needs no separate argument and both files
    // give the same text.
    EXPECT_EQ(decodedChain(a), decodedChain(b));
}

TEST(SecretCodec, ChainedDecodeOfNothingOrSeedOnlyIsEmpty) {
    std::string out = "stale";
    // A null pointer counts as no input even with a length of 5, just as a length of 0 does below.
    SecretCodec::decodeChained(nullptr, 5, out);
    EXPECT_EQ(out, "");
    out = "stale";
    const std::uint8_t seed = 9;
    SecretCodec::decodeChained(&seed, 0, out);
    EXPECT_EQ(out, "");
    // A lone byte is a seed with no text after it.
    EXPECT_EQ(decodedChain({77}), "");
}

TEST(SecretCodec, CompressedIsSubstitutedDefaultLevelZlibStream) {
    const std::string text(1000, 'x');
    const auto bytes = compressed(text);
    std::vector<Bytef> plain(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) plain[i] = SecretCodec::uncodedByte(bytes[i]);
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<Bytef> expected(size);
    ASSERT_EQ(::compress(expected.data(), &size, reinterpret_cast<const Bytef*>(text.data()),
                         static_cast<uLong>(text.size())), Z_OK);
    // compress() has put the real length into size, which held the worst-case bound before; the
    // unused tail must go before the comparison.
    expected.resize(size);
    EXPECT_EQ(plain, expected);
}

TEST(SecretCodec, CompressedRoundTripsAroundTheGrowthSteps) {
    // Texts that fill the output buffer exactly, or overflow it by one byte, on the way up.
    for (std::size_t size : {0u, 1u, 255u, 256u, 257u, 4096u, 4097u, 300000u}) {
        std::string text;
        // 7919 leaves 15 modulo 26, which shares no factor with 26, so the text steps through all
        // the letters: a, p, e and so on.
        for (std::size_t i = 0; i < size; ++i) text.push_back(static_cast<char>('a' + (i * 7919) % 26));
        std::string out = "stale";
        const auto bytes = compressed(text);
        ASSERT_TRUE(SecretCodec::decompress(bytes.data(), bytes.size(), out)) << size;
        EXPECT_EQ(out, text) << size;
    }
}

TEST(SecretCodec, OversizedInflationIsAFailedRead) {
    // Zeros compress about a thousandfold: a few tens of KiB inflate past the cap.
    const std::string bomb(SecretCodec::kMaxInflatedBytes + 1, '\0');
    const auto bytes = compressed(bomb);
    // Confirms that the input is small, so the refusal below comes from the inflated size.
    ASSERT_LT(bytes.size(), 64u * 1024);
    std::string out = "stale";
    EXPECT_FALSE(SecretCodec::decompress(bytes.data(), bytes.size(), out));
    EXPECT_TRUE(out.empty());

    // Exactly the cap must still read; the single byte more above is what fails.
    const std::string atCap(SecretCodec::kMaxInflatedBytes, '\0');
    const auto fits = compressed(atCap);
    EXPECT_TRUE(SecretCodec::decompress(fits.data(), fits.size(), out));
    EXPECT_EQ(out.size(), atCap.size());
}

TEST(SecretCodec, DamagedCompressedInputReadsAsEmpty) {
    const std::string text = "{\"levels\":[1,2,3,4,5,6,7,8,9,10],\"name\":\"a level with some text in it\"}";
    const auto good = compressed(text);
    auto truncated = good;
    truncated.resize(good.size() / 2);
    auto flippedBody = good;
    flippedBody[good.size() / 2] ^= 0x40;
    auto flippedTrailer = good;
    flippedTrailer.back() ^= 0x01;  // Adler-32 mismatch
    auto lastByteCut = good;
    // The Adler-32 check fills the last four bytes of a zlib stream, so this cut leaves the
    // compressed data whole and only the check incomplete.
    lastByteCut.resize(good.size() - 1);
    std::vector<std::uint8_t> plainZlib(good.size());  // unsubstituted stream: not this encoding
    for (std::size_t i = 0; i < good.size(); ++i) plainZlib[i] = SecretCodec::uncodedByte(good[i]);
    const std::vector<std::uint8_t> text_bytes(text.begin(), text.end());

    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {{"empty", {}},
                 {"one byte", {good[0]}},
                 {"truncated", truncated},
                 {"last byte cut", lastByteCut},
                 {"flipped body", flippedBody},
                 {"flipped trailer", flippedTrailer},
                 {"plain zlib", plainZlib},
                 {"plain text", text_bytes}};
    for (const auto& c : cases) {
        // Each failure must also clear the old text, so a caller is not left with stale or partly
        // inflated content.
        std::string out = "stale";
        EXPECT_FALSE(SecretCodec::decompress(c.bytes.data(), c.bytes.size(), out)) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
    }
}

}  // namespace
