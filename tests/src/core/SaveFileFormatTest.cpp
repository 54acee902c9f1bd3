/*
 * Checks how a save document becomes file bytes and comes back. Encoding puts the device code into
 * the document, writes compact JSON and compresses it through SecretCodec; decoding accepts the
 * bytes only if they hold an object whose device member matches. The tests call SecretCodec
 * directly to see the text inside a save, or to wrap text that encoding would not produce.
 */
#include "core/SaveFileFormat.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/SecretCodec.h"

namespace {

const std::string kDevice = "device-code-01";

rapidjson::Document parsed(const char* json) {
    rapidjson::Document document;
    document.Parse(json);
    return document;
}

// Wraps any text, valid JSON or not, so that a decode test gets past decompression and reaches the
// checks on the text.
std::vector<std::uint8_t> compressedText(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(SecretCodec::compress(text, bytes));
    return bytes;
}

TEST(SaveFileFormat, DeviceCodeIsAppendedLastAndTheFileHoldsCompactText) {
    auto document = parsed(R"({ "level" : 7, "stars" : [1, 2] })");
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(SaveFileFormat::encode(document, kDevice, bytes));
    std::string text;
    ASSERT_TRUE(SecretCodec::decompress(bytes.data(), bytes.size(), text));
    EXPECT_EQ(text, R"({"level":7,"stars":[1,2],"user device":"device-code-01"})");
    // The caller's document carries the member afterwards.
    ASSERT_TRUE(document.HasMember("user device"));

    rapidjson::Document back;
    ASSERT_TRUE(SaveFileFormat::decode(bytes.data(), bytes.size(), kDevice, back));
    EXPECT_EQ(back["level"].GetInt(), 7);
    // The member before MemberEnd() is the last one, so this holds the order as well as the
    // presence.
    EXPECT_EQ((back.MemberEnd() - 1)->name.GetString(), std::string("user device"));
}

TEST(SaveFileFormat, ResavingAReadDocumentKeepsOneDeviceMember) {
    // The old code must be replaced, not joined by a second member: decoding goes by the first
    // device member, so a stale one in front would make the new save unreadable.
    auto document = parsed(R"({"a":1,"user device":"old-device-xyz"})");
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(SaveFileFormat::encode(document, kDevice, bytes));
    std::string text;
    ASSERT_TRUE(SecretCodec::decompress(bytes.data(), bytes.size(), text));
    EXPECT_EQ(text, R"({"a":1,"user device":"device-code-01"})");
}

TEST(SaveFileFormat, NonObjectDocumentIsNotWritten) {
    auto document = parsed("[1,2]");
    // Starts with one byte in it, so the check below shows that a refused encode empties the
    // output.
    std::vector<std::uint8_t> bytes = {1};
    EXPECT_FALSE(SaveFileFormat::encode(document, kDevice, bytes));
    EXPECT_TRUE(bytes.empty());
}

// A real JSON cannot spell would cut the written text off there: such a document gives no save at all.
TEST(SaveFileFormat, DocumentWithAnUnwritableRealIsNotWritten) {
    for (double real : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::quiet_NaN()}) {
        auto document = parsed(R"({"a":[1,{"best":0}],"c":2})");
        // The real sits in an object inside an array, so nested values have to be caught as well
        // as top-level ones.
        document["a"][1]["best"].SetDouble(real);
        std::vector<std::uint8_t> bytes;
        EXPECT_FALSE(SaveFileFormat::encode(document, kDevice, bytes)) << real;
    }
    // The JSON reader itself takes this spelling as an infinite real.
    auto read = parsed(R"({"fastTime":12341e305})");
    // 12341e305 is about 1.2e309, above the largest double of about 1.8e308, yet it parses without
    // an error. A document that was only read can therefore still be refused on encoding.
    ASSERT_FALSE(read.HasParseError());
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(SaveFileFormat::encode(read, kDevice, bytes));
}

TEST(SaveFileFormat, BadSavesAreRefused) {
    auto good = parsed(R"({"level":3})");
    std::vector<std::uint8_t> goodBytes;
    ASSERT_TRUE(SaveFileFormat::encode(good, kDevice, goodBytes));
    auto cut = goodBytes;
    cut.resize(cut.size() / 2);
    auto flipped = goodBytes;
    // Changes a single bit, so the length stays right and only the content is damaged.
    flipped[flipped.size() / 2] ^= 0x10;

    // The device code must match in full: device-code-0 is one character short and device-code-012
    // one too long. With two device members the first decides, so x is refused although the second
    // matches.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"no bytes", {}},
        {"cut in the middle", cut},
        {"flipped byte", flipped},
        {"not JSON", compressedText("level=3")},
        {"trailing garbage", compressedText(R"({"user device":"device-code-01"}x)")},
        {"array root", compressedText(R"([{"user device":"device-code-01"}])")},
        {"empty object", compressedText("{}")},
        {"no device member", compressedText(R"({"level":3})")},
        {"device is a number", compressedText(R"({"level":3,"user device":14})")},
        {"another device", compressedText(R"({"level":3,"user device":"other-device-9"})")},
        {"device code prefix", compressedText(R"({"level":3,"user device":"device-code-0"})")},
        {"device code longer", compressedText(R"({"level":3,"user device":"device-code-012"})")},
        {"first device member wins", compressedText(R"({"user device":"x","user device":"device-code-01"})")},
    };
    for (const auto& c : cases) {
        rapidjson::Document document;
        EXPECT_FALSE(SaveFileFormat::decode(c.bytes.data(), c.bytes.size(), kDevice, document)) << c.name;
    }
}

TEST(SaveFileFormat, DeviceCodeComparesAllBytes) {
    // The explicit length of 14 keeps the bytes after the zero. Cut at the zero, both codes would
    // be just dev, and the difference in their last byte would be lost.
    const std::string withZero("dev\0ice-code-1", 14);
    auto document = parsed(R"({"a":1})");
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(SaveFileFormat::encode(document, withZero, bytes));
    rapidjson::Document back;
    EXPECT_TRUE(SaveFileFormat::decode(bytes.data(), bytes.size(), withZero, back));
    EXPECT_FALSE(SaveFileFormat::decode(bytes.data(), bytes.size(), std::string("dev\0ice-code-2", 14), back));
}

TEST(SaveFileFormat, ParseFailureLeavesTheCallersDocument) {
    // Holds a member beforehand, so the check can tell an untouched document from one that a
    // failed parse has cleared.
    rapidjson::Document document = parsed(R"({"kept":true})");
    const auto bytes = compressedText("{broken");
    EXPECT_FALSE(SaveFileFormat::decode(bytes.data(), bytes.size(), kDevice, document));
    EXPECT_TRUE(document.HasMember("kept"));
}

}  // namespace
