#include "engine/host/JavaString.h"

#include <gtest/gtest.h>

namespace brisk {
namespace {

TEST(JavaString, ValidUtf8RoundTripsThroughUtf16) {
    const std::string texts[] = {
        "", "ascii", "caf\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", std::string("a\0b", 3),
        "\xF4\x8F\xBF\xBF",  // U+10FFFF, the last code point
    };
    for (const std::string& text : texts) EXPECT_EQ(JavaString::utf16ToUtf8(JavaString::utf8ToUtf16(text)), text);
    EXPECT_EQ(JavaString::utf8ToUtf16("\xF0\x9F\x98\x80"), (std::u16string{0xD83D, 0xDE00}));
    EXPECT_EQ(JavaString::utf8ToUtf16(std::string("a\0b", 3)).size(), 3u);
}

TEST(JavaString, MalformedInputBecomesReplacementCharacters) {
    const std::u16string bad = u"\uFFFD";
    struct Case { std::string utf8; std::u16string utf16; };
    const Case cases[] = {
        {"\xFF", bad},                                  // never a lead byte
        {"\xC3", bad},                                  // truncated
        {"\xC0\x80", bad + bad},                        // overlong NUL (modified UTF-8) is not UTF-8
        {"\xED\xA0\x80", bad + bad + bad},              // an encoded surrogate
        {"a\x80z", u"a\uFFFDz"},                        // stray continuation byte
    };
    for (const Case& c : cases) EXPECT_EQ(JavaString::utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(JavaString::utf16ToUtf8(std::u16string{0xD83D}), "\xEF\xBF\xBD");   // lone high surrogate
    EXPECT_EQ(JavaString::utf16ToUtf8(std::u16string{0xDE00, u'x'}), "\xEF\xBF\xBDx");
}

}  // namespace
}  // namespace brisk
