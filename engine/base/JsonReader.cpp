#include "engine/base/JsonReader.h"

#include <rapidjson/error/en.h>

namespace brisk {

std::size_t JsonReader::tooDeepOffset(const char* text, std::size_t size) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;  // the escaped character never ends the string
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            if (++depth > kMaxDepth) return i;
            break;
        case ']':
        case '}':
            if (depth > 0) --depth;
            break;
        default: break;
        }
    }
    return size;
}

bool JsonReader::parse(rapidjson::Document& document, const char* text, std::size_t size, std::string* reason) {
    if (text == nullptr) {
        text = "";
        size = 0;
    }
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag;
    const std::size_t cut = tooDeepOffset(text, size);
    if (cut < size) {
        // Parsing only the part before the offending bracket leaves the document with an ordinary
        // parse error (the text ends inside an open value) at that offset.
        document.Parse<kFlags>(text, cut);
        if (reason != nullptr) {
            *reason = "nested deeper than " + std::to_string(kMaxDepth) + " levels at offset " + std::to_string(cut);
        }
        return false;
    }
    document.Parse<kFlags>(text, size);
    if (!document.HasParseError()) return true;
    if (reason != nullptr) {
        *reason = std::string(rapidjson::GetParseError_En(document.GetParseError())) + " at offset " +
                  std::to_string(document.GetErrorOffset());
    }
    return false;
}

}  // namespace brisk
