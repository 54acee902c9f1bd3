/*
 * Covers the coder's conversion helpers: numbers and colours to text and back, splitting,
 * formatting, walking nested JSON and writing a value map as JSON. Most cases sit at the edges,
 * such as null or short text, precision out of range, empty pieces and missing names. Helpers that
 * fill a caller's object are given one that already holds something, which shows whether they
 * replace it or add to it.
 */
#include "core/DataCoder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "CoderTestFolder.h"

namespace {

class DataCoderConversions : public coretest::CoderTest {};

TEST_F(DataCoderConversions, FloatTextFollowsThePrecisionAndStaysInTheBuffer) {
    EXPECT_STREQ(coder->fastConvertFloatToString(3.14159f, 2), "3.14");
    EXPECT_STREQ(coder->fastConvertFloatToString(3.14159f, 0), "3");
    EXPECT_STREQ(coder->fastConvertFloatToString(3.14159f, 2), "3.14");
    // 2.5 without decimals is "2" both by cutting and by rounding half to even, so this checks the
    // precision and not the rounding.
    EXPECT_STREQ(coder->fastConvertFloatToString(2.5f, -3), "2") << "a negative precision counts as 0";
    // The widest float with the largest precision still fits the 64-character buffer.
    const char* widest = coder->fastConvertFloatToString(-FLT_MAX, 127);
    // The sign, 39 digits and the point take 41 characters, which leaves 22 for decimals beside
    // the terminator. A precision of 127 therefore has to be lowered to kMaxFloatPrecision.
    EXPECT_LT(std::strlen(widest), DataCoder::kConversionBufferSize);
    EXPECT_EQ(std::string(widest).substr(0, 4), "-340");
    EXPECT_EQ(std::strlen(std::strchr(widest, '.') + 1), static_cast<std::size_t>(DataCoder::kMaxFloatPrecision));
    // Written as a subtraction because 2147483648 does not fit an int.
    EXPECT_STREQ(coder->fastConvertIntToString(-2147483647 - 1), "-2147483648");
}

TEST_F(DataCoderConversions, TextToNumbers) {
    // Extra decimals are cut, not rounded: rounding would give 2.72. A negative precision keeps
    // them all.
    EXPECT_FLOAT_EQ(coder->fastConvertStringToFloat("2.71828", 2), 2.71f);
    EXPECT_FLOAT_EQ(coder->fastConvertStringToFloat("2.71828", -1), 2.71828f);
    EXPECT_FLOAT_EQ(coder->fastConvertStringToFloat("2.71828", 30), 2.71828f);
    EXPECT_FLOAT_EQ(coder->fastConvertStringToFloat("7", 2), 7.0f);
    EXPECT_EQ(coder->fastConvertStringToFloat(nullptr, 2), 0.0f);
    // A text longer than the conversion buffer is cut by the same rule, never copied past the buffer.
    const std::string longText = std::string(70, '0') + "1.987";
    EXPECT_FLOAT_EQ(coder->fastConvertStringToFloat(longText.c_str(), 1), 1.9f);
    EXPECT_EQ(coder->fastConvertStringToInt("12abc"), 12);
    EXPECT_EQ(coder->fastConvertStringToInt(nullptr), 0);
}

TEST_F(DataCoderConversions, ColoursToAndFromHexText) {
    // Two lower-case hex digits per channel, in the order red, green, blue, alpha: 128 becomes
    // "80" and 16 becomes "10".
    EXPECT_STREQ(coder->fastConvertColor4BToString(brisk::Rgba8(255, 0, 128, 16)), "ff008010");
    EXPECT_EQ(coder->fastConvertStringToColor4B("ff008010"), brisk::Rgba8(255, 0, 128, 16));
    EXPECT_STREQ(coder->fastConvertColor3BToString(brisk::Rgb8(1, 0xab, 0x0c)), "01ab0c");
    EXPECT_EQ(coder->fastConvertStringToColor3B("ABCDEF"), coder->fastConvertStringToColor3B("abcdef"));
    EXPECT_EQ(coder->fastConvertStringToColor3B("abcdef"), brisk::Rgb8(0xab, 0xcd, 0xef));
    for (const char* tiny : {"", "f", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(coder->fastConvertStringToColor4B(tiny), brisk::Rgba8(0, 0, 0, 0));
    }
    // Two pairs fill red and green; the channels the text doesn't reach stay 0.
    EXPECT_EQ(coder->fastConvertStringToColor4B("ff80"), brisk::Rgba8(255, 128, 0, 0));
    EXPECT_EQ(DataCoder::_convertHexStringToChar("A5"), 0xA5);
}

TEST_F(DataCoderConversions, CutStringLeavesOutEmptyPieces) {
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,,b,", {"a", "b"}},
        {",x,", {"x"}},
        {"single", {"single"}},
        {"", {}},
        {",,,", {}},
    };
    for (const Case& c : cases) {
        // The old entry must vanish even when the text yields no pieces, so the list is replaced
        // and not extended.
        std::vector<std::string> pieces = {"old"};
        coder->cutStringByFlag(c.text, pieces, ',');
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
}

TEST_F(DataCoderConversions, SmallFormatter) {
    EXPECT_EQ(coder->formatString("%d", -5), "-5");
    // Unlike printf, %f writes 2.5 without trailing zeros.
    EXPECT_EQ(coder->formatString("AQ%d|%s|%f", 12, "x", 2.5), "AQ12|x|2.5");
    // Only known markers are replaced; "%%", "%q" and a lone "%" at the end are copied as they
    // stand.
    EXPECT_EQ(coder->formatString("100%% %q end%"), "100%% %q end");
    EXPECT_EQ(coder->formatString("%s", static_cast<const char*>(nullptr)), "");
}

TEST_F(DataCoderConversions, MemberWalkStopsAtMissingNamesAndNonObjects) {
    rapidjson::Document document;
    document.Parse(R"({"a":{"b":{"c":3}},"n":1})");
    const rapidjson::Value* found = &document;
    // The names are a variable argument list that ends at nullptr, so each call has to pass one
    // last.
    EXPECT_TRUE(coder->getJsonMapFromJsonMapByKey(&document, &found, "a", "b", "c", nullptr));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetInt(), 3);
    // "n" holds a number, which has no members to step into. The walk fails and also resets found
    // to null.
    EXPECT_FALSE(coder->getJsonMapFromJsonMapByKey(&document, &found, "n", "x", nullptr));
    EXPECT_EQ(found, nullptr);
    EXPECT_FALSE(coder->getJsonMapFromJsonMapByKey(&document, &found, "a", "zz", nullptr));
    EXPECT_EQ(found, nullptr);
    EXPECT_FALSE(coder->getJsonMapFromJsonMapByKey(&document, &found, nullptr));
}

TEST_F(DataCoderConversions, ValueMapTextIsEscapedJsonThatReadsBack) {
    brisk::ValueMap inner;
    inner["deep"] = brisk::Value(7);
    brisk::ValueMap map;
    map["quote\"and\\slash"] = brisk::Value("line\nbreak\t\"quoted\"");
    map["number"] = brisk::Value(12);
    map["nested"] = brisk::Value(inner);
    std::ostringstream out;
    out << "prefix:";
    coder->_writeValueMapToString(out, map);
    // Skips the 7 characters of "prefix:", which also shows that the writer appends to the stream
    // it is given.
    const std::string text = out.str().substr(7);
    rapidjson::Document document;
    document.Parse(text.c_str());
    ASSERT_FALSE(document.HasParseError()) << text;
    EXPECT_STREQ(document["quote\"and\\slash"].GetString(), "line\nbreak\t\"quoted\"");
    // Numbers are written as JSON strings, so 12 reads back as "12"; a nested map stays an object.
    EXPECT_STREQ(document["number"].GetString(), "12");
    EXPECT_STREQ(document["nested"]["deep"].GetString(), "7");
    EXPECT_EQ(coder->writeValueMapToJsonString(brisk::ValueMap()), "{}");
}

}  // namespace
