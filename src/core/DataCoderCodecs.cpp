/*
 * Substitutes text one character at a time through fixed lookup tables, for plain text, HTTP text,
 * file names and digits. The public methods pair a table with its range and hand that codec to one
 * of two loops: one applies it once per character, the other a number of times that depends on the
 * character's position. Characters outside a codec's range pass through, so the length of a text
 * never changes. Nothing is stored between calls; the tables are the only shared data, and they
 * are constant.
 */
#include <string>

#include "core/DataCoder.h"

// The substitution tables. Each encode table maps its range of codes one-to-one onto the same range and
// moves every code; its decode table is the inverse. Everything the store ever wrote depends on these
// exact values: never change them.
const unsigned char DataCoder::m_stringEncodeKey[94] = {
    45, 63, 83, 58, 108, 92, 77, 87, 94, 56, 105, 82, 49, 86, 79, 124,
    115, 41, 52, 112, 84, 73, 64, 106, 75, 114, 70, 80, 91, 33, 104, 99,
    55, 43, 102, 53, 93, 125, 111, 100, 95, 66, 69, 36, 47, 85, 113, 110,
    38, 71, 60, 123, 107, 76, 68, 57, 101, 61, 48, 119, 90, 62, 81, 89,
    59, 72, 42, 78, 121, 39, 126, 34, 65, 88, 35, 98, 122, 117, 103, 51,
    40, 50, 97, 96, 118, 116, 109, 74, 120, 37, 44, 67, 46, 54,
};
// Indexed like the encode table, by code minus 33. 'A' (65) encodes through entry 32 to 55, '7';
// here entry 55 - 33 = 22 gives 65 back.
const unsigned char DataCoder::m_stringDecodeKey[94] = {
    62, 104, 107, 76, 122, 81, 102, 113, 50, 99, 66, 123, 33, 125, 77, 91,
    45, 114, 112, 51, 68, 126, 65, 42, 88, 36, 97, 83, 90, 94, 34, 55,
    105, 74, 124, 87, 75, 59, 82, 98, 54, 120, 57, 86, 39, 100, 47, 60,
    95, 44, 35, 53, 78, 46, 40, 106, 96, 93, 61, 38, 69, 41, 73, 116,
    115, 108, 64, 72, 89, 67, 111, 63, 43, 56, 85, 37, 119, 80, 71, 52,
    79, 58, 49, 118, 110, 117, 92, 121, 101, 109, 84, 48, 70, 103,
};
// The 86 entries cover codes 39 to 126 without '+' and '=', so an index is not simply code minus
// 39. Neither of those two appears as a value, so coding never introduces one.
const unsigned char DataCoder::m_stringEncodeKeyHttp[86] = {
    104, 50, 52, 49, 75, 96, 97, 84, 62, 80, 90, 70, 112, 59, 73, 125,
    82, 92, 123, 44, 55, 103, 124, 77, 89, 72, 93, 39, 116, 65, 67, 78,
    99, 117, 102, 71, 45, 58, 76, 95, 83, 74, 87, 107, 114, 40, 53, 120,
    94, 122, 48, 69, 57, 110, 51, 79, 47, 106, 101, 46, 115, 81, 54, 113,
    60, 98, 100, 66, 63, 111, 64, 86, 85, 88, 41, 126, 119, 109, 42, 108,
    68, 118, 105, 121, 91, 56,
};
const unsigned char DataCoder::m_stringDecodeKeyHttp[86] = {
    68, 86, 115, 119, 59, 77, 100, 97, 91, 42, 40, 95, 41, 87, 103, 60,
    126, 93, 78, 53, 105, 48, 109, 111, 70, 108, 71, 121, 92, 51, 76, 66,
    54, 82, 44, 79, 64, 72, 96, 49, 102, 56, 81, 47, 113, 112, 83, 114,
    65, 50, 125, 57, 67, 89, 80, 45, 46, 106, 73, 107, 99, 75, 62, 39,
    123, 98, 84, 120, 118, 94, 110, 52, 104, 85, 101, 69, 74, 122, 117, 88,
    124, 90, 58, 63, 55, 116,
};
const unsigned char DataCoder::m_fileNameEncodeKey[75] = {
    70, 62, 122, 105, 84, 76, 95, 113, 100, 83, 87, 108, 71, 106, 118, 102,
    78, 82, 89, 112, 88, 57, 64, 61, 58, 97, 75, 117, 85, 74, 54, 63,
    67, 110, 121, 109, 91, 65, 107, 51, 114, 56, 94, 120, 98, 55, 119, 111,
    99, 66, 52, 101, 86, 69, 79, 116, 50, 80, 72, 115, 77, 60, 49, 81,
    53, 73, 103, 59, 92, 68, 96, 93, 104, 48, 90,
};
const unsigned char DataCoder::m_fileNameDecodeKey[75] = {
    121, 110, 104, 87, 98, 112, 78, 93, 89, 69, 72, 115, 109, 71, 49, 79,
    70, 85, 97, 80, 117, 101, 48, 60, 106, 113, 77, 74, 53, 108, 64, 102,
    105, 111, 65, 57, 52, 76, 100, 58, 68, 66, 122, 84, 116, 119, 90, 54,
    118, 73, 92, 96, 56, 99, 63, 114, 120, 51, 61, 86, 59, 83, 81, 95,
    67, 55, 88, 107, 103, 75, 62, 94, 91, 82, 50,
};
const unsigned char DataCoder::m_numEncodeKey[10] = {
    54, 51, 57, 55, 56, 52, 48, 49, 50, 53,
};
const unsigned char DataCoder::m_numDecodeKey[10] = {
    54, 55, 56, 49, 53, 57, 48, 51, 52, 50,
};
// Covers all 256 byte values, so the byte itself is the index, with no offset or range check; it
// has to be taken as unsigned. Byte 0 becomes 61, and entry 61 of the decode table is 0.
const unsigned char DataCoder::m_binEncodeKey[256] = {
    61, 56, 215, 123, 204, 184, 248, 193, 136, 255, 238, 70, 223, 206, 165, 210,
    242, 157, 17, 112, 68, 100, 167, 78, 254, 20, 24, 19, 143, 132, 77, 2,
    91, 67, 109, 229, 147, 51, 34, 225, 212, 84, 169, 98, 133, 21, 228, 156,
    55, 221, 214, 182, 108, 207, 241, 45, 131, 88, 8, 153, 249, 201, 37, 208,
    39, 145, 14, 222, 243, 150, 227, 195, 119, 226, 22, 129, 41, 11, 220, 171,
    154, 135, 175, 174, 134, 211, 110, 36, 209, 155, 166, 158, 127, 81, 25, 33,
    240, 48, 79, 111, 6, 5, 196, 114, 31, 72, 246, 57, 71, 4, 94, 163,
    86, 30, 58, 118, 180, 235, 115, 59, 96, 160, 26, 42, 187, 35, 181, 199,
    137, 121, 63, 177, 253, 125, 140, 116, 10, 152, 18, 117, 205, 29, 73, 0,
    142, 198, 162, 104, 218, 16, 113, 219, 32, 185, 170, 27, 141, 216, 43, 179,
    1, 7, 192, 93, 232, 87, 194, 176, 190, 105, 49, 102, 237, 47, 245, 99,
    15, 161, 12, 200, 164, 85, 203, 244, 251, 186, 247, 95, 183, 40, 97, 50,
    120, 146, 213, 188, 231, 38, 122, 64, 168, 54, 233, 173, 52, 126, 107, 144,
    65, 130, 69, 62, 159, 234, 202, 197, 60, 53, 149, 128, 236, 217, 66, 101,
    124, 90, 75, 13, 74, 138, 92, 83, 9, 103, 250, 46, 44, 106, 172, 224,
    239, 151, 230, 76, 23, 252, 178, 148, 139, 82, 191, 28, 189, 80, 3, 89,
};
const unsigned char DataCoder::m_binDecodeKey[256] = {
    143, 160, 31, 254, 109, 101, 100, 161, 58, 232, 136, 77, 178, 227, 66, 176,
    149, 18, 138, 27, 25, 45, 74, 244, 26, 94, 122, 155, 251, 141, 113, 104,
    152, 95, 38, 125, 87, 62, 197, 64, 189, 76, 123, 158, 236, 55, 235, 173,
    97, 170, 191, 37, 204, 217, 201, 48, 1, 107, 114, 119, 216, 0, 211, 130,
    199, 208, 222, 33, 20, 210, 11, 108, 105, 142, 228, 226, 243, 30, 23, 98,
    253, 93, 249, 231, 41, 181, 112, 165, 57, 255, 225, 32, 230, 163, 110, 187,
    120, 190, 43, 175, 21, 223, 171, 233, 147, 169, 237, 206, 52, 34, 86, 99,
    19, 150, 103, 118, 135, 139, 115, 72, 192, 129, 198, 3, 224, 133, 205, 92,
    219, 75, 209, 56, 29, 44, 84, 81, 8, 128, 229, 248, 134, 156, 144, 28,
    207, 65, 193, 36, 247, 218, 69, 241, 137, 59, 80, 89, 47, 17, 91, 212,
    121, 177, 146, 111, 180, 14, 90, 22, 200, 42, 154, 79, 238, 203, 83, 82,
    167, 131, 246, 159, 116, 126, 51, 188, 5, 153, 185, 124, 195, 252, 168, 250,
    162, 7, 166, 71, 102, 215, 145, 127, 179, 61, 214, 182, 4, 140, 13, 53,
    63, 88, 15, 85, 40, 194, 50, 2, 157, 221, 148, 151, 78, 49, 67, 12,
    239, 39, 73, 70, 46, 35, 242, 196, 164, 202, 213, 117, 220, 172, 10, 240,
    96, 54, 16, 68, 183, 174, 106, 186, 6, 60, 234, 184, 245, 132, 24, 9,
};

namespace {

// Both ends are inclusive and must agree with the table sizes: 126 - 33 + 1 = 94 entries here, 75
// for file names and 10 for digits. Space and line feed lie below 33 and stay as they are.
constexpr int kStringFirst = 33, kStringLast = 126;
constexpr int kHttpFirst = 39, kHttpLast = 126;
constexpr int kFileNameFirst = '0', kFileNameLast = 'z';
constexpr int kDigitFirst = '0', kDigitLast = '9';

// Codes are taken as signed 8-bit values, so bytes from 128 up (UTF-8 sequences) are outside every
// range and pass unchanged.
int codeOf(char c) { return static_cast<signed char>(c); }

// Closes the gaps left by '+' (43) and '=' (61): codes 39 to 42 give 0 to 3, 44 to 60 give 4 to
// 20, and 62 to 126 give 21 to 85. The caller must have excluded both gaps and everything outside
// 39 to 126.
int httpIndex(int code) {
    if (code <= 42) return code - 39;
    if (code <= 60) return code - 40;
    return code - 41;
}

char substitute(char c, int first, int last, const unsigned char* table) {
    const int code = codeOf(c);
    // This check also keeps the index inside the table: a byte such as 0xE4 arrives as -28 and is
    // returned before the subtraction.
    if (code < first || code > last) return c;
    return static_cast<char>(table[code - first]);
}

char substituteHttp(char c, const unsigned char* table) {
    const int code = codeOf(c);
    // Besides '+' and '=', codes below 39 such as '%', '&' and '#' are left alone.
    if (code < kHttpFirst || code > kHttpLast || code == '+' || code == '=') return c;
    return static_cast<char>(table[httpIndex(code)]);
}

template <typename Codec>
std::string mapEach(const std::string& text, Codec codec) {
    std::string out(text);
    for (char& c : out) c = codec(c);
    return out;
}

// Repeating the codec stays reversible because a table's values lie in its own range: as many
// decode steps undo the encode steps. The count comes from the index in this text, so a piece cut
// from the middle of a coded text does not decode on its own.
template <typename Codec>
std::string mapDeep(const std::string& text, Codec codec) {
    std::string out(text);
    for (std::size_t n = 0; n < out.size(); ++n) {
        for (int k = DataCoder::positionRepeatCount(n); k > 0; --k) out[n] = codec(out[n]);
    }
    return out;
}

}  // namespace

// The order of the tests decides where divisors overlap: 12 gives 1, not 3 or 4, and 20 gives 2,
// not 3. Positions 0 to 7 give 1, 6, 5, 4, 3, 2, 1, 6. Encoding and decoding both take their
// counts from here, so a change makes texts already coded unreadable.
int DataCoder::positionRepeatCount(std::size_t n) {
    if (n % 6 == 0) return 1;
    if (n % 5 == 0) return 2;
    if (n % 4 == 0) return 3;
    if (n % 3 == 0) return 4;
    return (n % 2 == 1) ? 6 : 5;
}

char DataCoder::encodeChar(char c) const { return substitute(c, kStringFirst, kStringLast, m_stringEncodeKey); }
char DataCoder::decodeChar(char c) const { return substitute(c, kStringFirst, kStringLast, m_stringDecodeKey); }
char DataCoder::encodeCharForHttp(char c) const { return substituteHttp(c, m_stringEncodeKeyHttp); }
char DataCoder::decodeCharForHttp(char c) const { return substituteHttp(c, m_stringDecodeKeyHttp); }

std::string DataCoder::encodeString(const std::string& text) const {
    return mapEach(text, [this](char c) { return encodeChar(c); });
}
std::string DataCoder::decodeString(const std::string& text) const {
    return mapEach(text, [this](char c) { return decodeChar(c); });
}
// "AA" becomes "7j": position 0 is coded once, 'A' to '7', while position 1 goes through six
// steps, with codes 55, 64, 99, 42, 56 and 106.
std::string DataCoder::deepEncodeString(const std::string& text) const {
    return mapDeep(text, [this](char c) { return encodeChar(c); });
}
// Must be given the whole text from its first character, so that each position gets the count it
// was encoded with.
std::string DataCoder::deepDecodeString(const std::string& text) const {
    return mapDeep(text, [this](char c) { return decodeChar(c); });
}
std::string DataCoder::deepEncodeStringForHttp(const std::string& text) const {
    return mapDeep(text, [this](char c) { return encodeCharForHttp(c); });
}
std::string DataCoder::deepDecodeStringForHttp(const std::string& text) const {
    return mapDeep(text, [this](char c) { return decodeCharForHttp(c); });
}
// '/', '.' and '-' lie below '0', so they are kept and no other character turns into them: "a.b"
// becomes "B.4".
std::string DataCoder::encodeFileName(const std::string& text) const {
    return mapEach(text, [](char c) { return substitute(c, kFileNameFirst, kFileNameLast, m_fileNameEncodeKey); });
}
std::string DataCoder::decodeFileName(const std::string& text) const {
    return mapEach(text, [](char c) { return substitute(c, kFileNameFirst, kFileNameLast, m_fileNameDecodeKey); });
}
// Only digits change, so a sign or decimal point survives: "-2024" becomes "-9698".
std::string DataCoder::encodeNumStr(const std::string& text) const {
    return mapEach(text, [](char c) { return substitute(c, kDigitFirst, kDigitLast, m_numEncodeKey); });
}
std::string DataCoder::decodeNumStr(const std::string& text) const {
    return mapEach(text, [](char c) { return substitute(c, kDigitFirst, kDigitLast, m_numDecodeKey); });
}
