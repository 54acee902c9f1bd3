// Number, colour and text conversions, the small formatter, text splitting and the value-map writer.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/DataCoder.h"

namespace {

// Both letter cases are accepted. A character that is no hex digit counts as 0 and is not
// reported.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// Writes one value map as a JSON object: nested maps as objects, all else as the value's text.
void writeMap(rapidjson::Writer<rapidjson::StringBuffer>& writer, const brisk::ValueMap& map) {
    writer.StartObject();
    for (const auto& entry : map) {
        // The length is passed explicitly, so a zero byte inside a key does not cut it short.
        writer.Key(entry.first.data(), static_cast<rapidjson::SizeType>(entry.first.size()));
        if (entry.second.type() == brisk::Value::Type::Map) {
            writeMap(writer, entry.second.asMap());
        } else {
            // Whatever its kind, such a value goes out as a quoted JSON string, so a number put in
            // the map comes back from the JSON as text.
            const std::string text = entry.second.asString();
            writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
        }
    }
    writer.EndObject();
}

}  // namespace

// The result points into m_conversionBuffer, which the int and colour conversions fill too, so use
// or copy it before the next of these calls. snprintf cuts a text longer than the buffer.
const char* DataCoder::fastConvertFloatToString(float value, int precision) {
    if (precision < 0) precision = 0;
    if (precision > kMaxFloatPrecision) precision = kMaxFloatPrecision;
    // The format is rebuilt when the precision changes: for 2, "%%.%df" yields "%.2f". Clamping
    // comes first, so the precision compared and remembered is the one in the format.
    if (precision != m_floatPrecision) {
        m_floatPrecision = static_cast<signed char>(precision);
        std::snprintf(m_floatFormat, sizeof m_floatFormat, "%%.%df", precision);
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(m_conversionBuffer, sizeof m_conversionBuffer, m_floatFormat, static_cast<double>(value));
#pragma GCC diagnostic pop
    return m_conversionBuffer;
}

const char* DataCoder::fastConvertIntToString(int value) {
    std::snprintf(m_conversionBuffer, sizeof m_conversionBuffer, "%d", value);
    return m_conversionBuffer;
}

int DataCoder::fastConvertStringToInt(const char* text) const { return text ? std::atoi(text) : 0; }

float DataCoder::fastConvertStringToFloat(const char* text, int precision) const {
    if (text == nullptr) return 0.0f;
    // Zero or a negative precision means no cut at all: the whole text is parsed.
    if (precision <= 0) return static_cast<float>(std::atof(text));
    // Keep at most `precision` digits after the point. Any length of text is handled: the copy is a
    // string of its own, not the fixed conversion buffer.
    std::string copy(text);
    const std::size_t point = copy.find('.');
    // With precision 2, "3.14159" has its point at index 1; 1 + 2 + 1 = 4 is below the length 7,
    // so "3.14" is parsed. Digits are cut, not rounded.
    if (point != std::string::npos && point + static_cast<std::size_t>(precision) + 1 < copy.size()) {
        copy.resize(point + static_cast<std::size_t>(precision) + 1);
    }
    return static_cast<float>(std::atof(copy.c_str()));
}

const char* DataCoder::fastConvertColor4BToString(const brisk::Rgba8& colour) {
    // Printing the two halves of a channel apart keeps leading zeros: 10 gives "0a", where a plain
    // "%x" would give "a" and shift the channels after it.
    std::snprintf(m_conversionBuffer, sizeof m_conversionBuffer, "%x%x%x%x%x%x%x%x", colour.r >> 4, colour.r & 15,
                  colour.g >> 4, colour.g & 15, colour.b >> 4, colour.b & 15, colour.a >> 4, colour.a & 15);
    return m_conversionBuffer;
}

const char* DataCoder::fastConvertColor3BToString(const brisk::Rgb8& colour) {
    std::snprintf(m_conversionBuffer, sizeof m_conversionBuffer, "%x%x%x%x%x%x", colour.r >> 4, colour.r & 15,
                  colour.g >> 4, colour.g & 15, colour.b >> 4, colour.b & 15);
    return m_conversionBuffer;
}

unsigned char DataCoder::_convertHexStringToChar(const char* twoDigits) {
    if (twoDigits == nullptr || twoDigits[0] == '\0') return 0;
    // The first digit is the high half: "a5" gives 10 * 16 + 5 = 165. With a single digit the
    // terminator is read as 0, so "f" gives 240.
    return static_cast<unsigned char>(hexDigit(twoDigits[0]) << 4 | hexDigit(twoDigits[1]));
}

brisk::Rgba8 DataCoder::fastConvertStringToColor4B(const char* text) const {
    brisk::Rgba8 colour(0, 0, 0, 0);
    // A channel is set when both its digits are there, otherwise it stays 0. "ff8000" gives 255,
    // 128, 0 and alpha 0; null gives four zeros.
    const std::size_t length = text ? std::strlen(text) : 0;
    if (length > 1) colour.r = _convertHexStringToChar(text);
    if (length > 3) colour.g = _convertHexStringToChar(text + 2);
    if (length > 5) colour.b = _convertHexStringToChar(text + 4);
    if (length > 7) colour.a = _convertHexStringToChar(text + 6);
    return colour;
}

brisk::Rgb8 DataCoder::fastConvertStringToColor3B(const char* text) const {
    const brisk::Rgba8 colour = fastConvertStringToColor4B(text);
    return {colour.r, colour.g, colour.b};
}

// Arguments must match the conversions in order and type, since va_arg cannot check them: int for
// %d, const char* for %s, double for %f.
std::string DataCoder::formatString(const char* format, ...) const {
    std::string out;
    if (format == nullptr) return out;
    va_list arguments;
    va_start(arguments, format);
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        // This step moves past the percent sign; the loop's own increment then moves past the
        // conversion letter.
        const char conversion = *++p;
        if (conversion == '\0') break;  // a "%" at the very end is dropped
        char number[64];
        switch (conversion) {
            case 'd':
                std::snprintf(number, sizeof number, "%d", va_arg(arguments, int));
                out += number;
                break;
            case 's': {
                const char* text = va_arg(arguments, const char*);
                // A null string adds nothing, but its argument has been taken, so later
                // conversions still line up.
                if (text != nullptr) out += text;
                break;
            }
            case 'f':
                // %f prints in the "%g" style, with six significant digits and no trailing zeros:
                // 2.50 gives "2.5".
                std::snprintf(number, sizeof number, "%g", va_arg(arguments, double));
                out += number;
                break;
            default:
                // Other letters are copied with their percent sign and take no argument.
                out += '%';
                out += conversion;
                break;
        }
    }
    va_end(arguments);
    return out;
}

void DataCoder::cutStringByFlag(const std::string& text, std::vector<std::string>& pieces, char flag) const {
    pieces.clear();
    std::string piece;
    for (char c : text) {
        if (c != flag) {
            // Empty pieces are left out, so "a,,b," cut at ',' gives "a" and "b".
            piece += c;
        } else if (!piece.empty()) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty()) pieces.push_back(piece);
}

void DataCoder::_writeValueMapToString(std::ostringstream& out, const brisk::ValueMap& map) const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writeMap(writer, map);
    out.write(buffer.GetString(), static_cast<std::streamsize>(buffer.GetSize()));
}

// The names must end with a null const char*, which is what stops the walk. Without names, or when
// a step fails, the answer is false and *found is null.
bool DataCoder::getJsonMapFromJsonMapByKey(const rapidjson::Value* start, const rapidjson::Value** found, ...) const {
    if (found == nullptr) return false;
    *found = nullptr;
    const rapidjson::Value* current = start;
    va_list names;
    va_start(names, found);
    bool ok = true;
    for (const char* name = va_arg(names, const char*); name != nullptr; name = va_arg(names, const char*)) {
        // Checked before each lookup because FindMember needs an object; this also covers a null
        // start.
        if (current == nullptr || !current->IsObject()) {
            ok = false;
            break;
        }
        const auto member = current->FindMember(name);
        if (member == current->MemberEnd()) {
            ok = false;
            break;
        }
        current = &member->value;
        *found = current;
    }
    va_end(names);
    // A walk that failed midway has left *found at the last member reached, so it is reset here.
    if (!ok) *found = nullptr;
    return *found != nullptr;
}
