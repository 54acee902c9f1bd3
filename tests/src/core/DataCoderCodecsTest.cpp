/*
 * Checks that the character codecs can be undone and that they leave characters outside their
 * ranges alone. The static tables are tested directly, each through a function that turns a
 * character code into its slot. The coder's own methods then run on chosen characters and on text
 * holding all 256 byte values. The deep codecs repeat the single-character step a number of times
 * that depends on the position in the text, so they need text longer than one period of that
 * count.
 */
#include "core/DataCoder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "CoderTestFolder.h"

namespace {

class DataCoderCodecs : public coretest::CoderTest {};

std::string allBytes() {
    std::string text;
    // Appending one char at a time keeps the zero byte, where a C string would end.
    for (int c = 0; c < 256; ++c) text += static_cast<char>(c);
    return text;
}

// One encode table with its inverse. The range lists the codes they cover, and index gives a
// code's slot, the same in both arrays.
struct TableCase {
    const char* name;
    const unsigned char* encode;
    const unsigned char* decode;
    std::set<int> range;
    int (*index)(int);
};

// The table has no slots for '+' (43) and '=' (61), so later codes move down: 42 gives 3, 44 gives
// 4, 60 gives 20, 62 gives 21 and 126 gives 85, the last slot.
int httpIndex(int c) { return c <= 42 ? c - 39 : (c <= 60 ? c - 40 : c - 41); }

TEST(DataCoderTables, EveryTableIsAPermutationOfItsRangeWithItsInverse) {
    std::set<int> printable, http, fileName, digits, bytes;
    for (int c = 33; c <= 126; ++c) printable.insert(c);
    for (int c = 39; c <= 126; ++c) if (c != '+' && c != '=') http.insert(c);
    for (int c = '0'; c <= 'z'; ++c) fileName.insert(c);
    for (int c = '0'; c <= '9'; ++c) digits.insert(c);
    for (int c = 0; c < 256; ++c) bytes.insert(c);
    const TableCase cases[] = {
        {"string", DataCoder::m_stringEncodeKey, DataCoder::m_stringDecodeKey, printable, [](int c) { return c - 33; }},
        {"http", DataCoder::m_stringEncodeKeyHttp, DataCoder::m_stringDecodeKeyHttp, http, httpIndex},
        {"file name", DataCoder::m_fileNameEncodeKey, DataCoder::m_fileNameDecodeKey, fileName, [](int c) { return c - 48; }},
        {"digits", DataCoder::m_numEncodeKey, DataCoder::m_numDecodeKey, digits, [](int c) { return c - 48; }},
        {"bytes", DataCoder::m_binEncodeKey, DataCoder::m_binDecodeKey, bytes, [](int c) { return c; }},
    };
    for (const TableCase& t : cases) {
        std::set<int> images;
        for (int c : t.range) {
            const int e = t.encode[t.index(c)];
            EXPECT_TRUE(t.range.count(e)) << t.name << " " << c;
            EXPECT_NE(e, c) << t.name << " moves every code";
            EXPECT_EQ(t.decode[t.index(e)], c) << t.name << " " << c;
            images.insert(e);
        }
        // As many images as codes means that no two codes share one; with the range check above,
        // that makes the table a permutation.
        EXPECT_EQ(images.size(), t.range.size()) << t.name;
    }
}

TEST_F(DataCoderCodecs, CharactersOutsideTheRangesPassUnchanged) {
    // Where char is signed, the values from 0x80 up are negative, so they test the lower bound of
    // the range as well as the upper.
    for (char c : {' ', '\n', '\0', '\x7f', '\x80', '\xc3', '\xff'}) {
        EXPECT_EQ(coder->encodeChar(c), c);
        EXPECT_EQ(coder->encodeCharForHttp(c), c);
    }
    // '!' is 33 and '~' is 126, the two ends of the range, so they land in slots 0 and 93.
    EXPECT_EQ(coder->encodeChar('!'), static_cast<char>(DataCoder::m_stringEncodeKey[0]));
    EXPECT_EQ(coder->encodeChar('~'), static_cast<char>(DataCoder::m_stringEncodeKey[93]));
    for (char c : {'+', '=', '!', '"', '#', '$', '%', '&'}) EXPECT_EQ(coder->encodeCharForHttp(c), c) << c;
    EXPECT_EQ(coder->encodeCharForHttp('\''), static_cast<char>(DataCoder::m_stringEncodeKeyHttp[0]));
    EXPECT_EQ(coder->encodeCharForHttp('~'), static_cast<char>(DataCoder::m_stringEncodeKeyHttp[85]));
    // All four characters lie below '0', where the file name range starts.
    EXPECT_EQ(coder->encodeFileName("./- "), "./- ");
    const std::string key = "AQ_12:z";
    const std::string named = coder->encodeFileName(key);
    for (std::size_t i = 0; i < key.size(); ++i) EXPECT_NE(named[i], key[i]) << key[i];
    EXPECT_EQ(coder->encodeNumStr("a-1"), std::string("a-") + static_cast<char>(DataCoder::m_numEncodeKey[1]));
}

TEST_F(DataCoderCodecs, DeepCodecRepeatsByPosition) {
    const int expected[] = {1, 6, 5, 4, 3, 2, 1, 6, 3, 4, 2, 6};
    for (int n = 0; n < 12; ++n) EXPECT_EQ(DataCoder::positionRepeatCount(static_cast<std::size_t>(n)), expected[n]) << n;
    // The pattern of counts has a period of 60: positions 0 to 59 must match 60 to 119.
    for (std::size_t n = 0; n < 60; ++n) EXPECT_EQ(DataCoder::positionRepeatCount(n), DataCoder::positionRepeatCount(n + 60));

    const std::string encoded = coder->deepEncodeString("kkkkkkk");
    const int counts[] = {1, 6, 5, 4, 3, 2, 1};
    for (int n = 0; n < 7; ++n) {
        char c = 'k';
        // Position 1 has count 6, so its 'k' goes through encodeChar six times; position 6 has
        // count 1 and goes through once.
        for (int k = 0; k < counts[n]; ++k) c = coder->encodeChar(c);
        EXPECT_EQ(encoded[static_cast<std::size_t>(n)], c) << n;
    }
}

TEST_F(DataCoderCodecs, EveryDecoderUndoesItsEncoderOnAllBytes) {
    std::string text = allBytes();
    text += text;  // positions beyond one period of the repeat count
    EXPECT_EQ(coder->decodeString(coder->encodeString(text)), text);
    EXPECT_EQ(coder->deepDecodeString(coder->deepEncodeString(text)), text);
    EXPECT_EQ(coder->deepDecodeStringForHttp(coder->deepEncodeStringForHttp(text)), text);
    EXPECT_EQ(coder->decodeFileName(coder->encodeFileName(text)), text);
    EXPECT_EQ(coder->decodeNumStr(coder->encodeNumStr(text)), text);
    // A codec that changed nothing would also pass the round trips above.
    EXPECT_NE(coder->deepEncodeString(text), text);
    for (const std::string& empty : {coder->encodeString(""), coder->deepEncodeString(""), coder->deepDecodeStringForHttp(""),
                                     coder->encodeFileName(""), coder->decodeNumStr("")}) {
        EXPECT_TRUE(empty.empty());
    }
}

}  // namespace
