#include "engine/base/JsonReader.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstring>

namespace brisk {

namespace {

// Passes every parse event on to the document and ends the parse at the bracket that would open a
// level beyond the limit, so the depth is checked in the one pass that builds the document. The parser
// calls StartObject / StartArray before it descends into the value, so refusing there also bounds
// the parser's own recursion: it never runs more than kMaxDepth levels deep, whatever the text.
class DepthLimit {
public:
    explicit DepthLimit(rapidjson::Document& document) : document_(document) {}

    bool Null() { return document_.Null(); }
    bool Bool(bool value) { return document_.Bool(value); }
    bool Int(int value) { return document_.Int(value); }
    bool Uint(unsigned value) { return document_.Uint(value); }
    bool Int64(std::int64_t value) { return document_.Int64(value); }
    bool Uint64(std::uint64_t value) { return document_.Uint64(value); }
    bool Double(double value) { return document_.Double(value); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) { return document_.RawNumber(text, length, copy); }
    bool String(const char* text, rapidjson::SizeType length, bool copy) { return document_.String(text, length, copy); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return document_.Key(text, length, copy); }
    bool StartObject() { return open() && document_.StartObject(); }
    bool EndObject(rapidjson::SizeType members) { return close() && document_.EndObject(members); }
    bool StartArray() { return open() && document_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) { return close() && document_.EndArray(elements); }

    bool tooDeep() const { return tooDeep_; }

private:
    bool open() {
        if (++depth_ <= JsonReader::kMaxDepth) return true;
        tooDeep_ = true;
        return false;
    }
    bool close() {
        --depth_;
        return true;
    }

    rapidjson::Document& document_;
    std::size_t depth_ = 0;
    bool tooDeep_ = false;
};

}  // namespace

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

namespace {

// Parses `input` with `Flags` into `document` through the depth limit; on failure parses the original
// text again through the document itself, so that it reports the error as its own.
template <unsigned Flags, typename Stream>
bool parseThroughLimit(rapidjson::Document& document, Stream& input, const char* text, std::size_t size,
                       std::string* reason) {
    // The recursive parser (the default) is the faster one; the depth limit keeps its stack bounded.
    constexpr unsigned kFlags = rapidjson::kParseDefaultFlags;
    rapidjson::Reader reader;
    DepthLimit limit(document);
    bool parsed = false;
    auto generate = [&](rapidjson::Document&) {
        parsed = !reader.Parse<Flags>(input, limit).IsError();
        return parsed;
    };
    if (document.HasParseError()) {
        // Populating keeps the result of the document's last parse: clear it by a parse of its own,
        // with the root set aside so that a failure below still leaves the root as it was.
        rapidjson::Value root;
        static_cast<rapidjson::Value&>(document).Swap(root);
        document.Parse("0");
        static_cast<rapidjson::Value&>(document).Swap(root);
    }
    document.Populate(generate);
    if (parsed) return true;
    // Failures are rare: parse again through the document itself, so it reports the error as its own.
    if (limit.tooDeep()) {
        // Parsing only the part before the offending bracket leaves the document with an ordinary
        // parse error (the text ends inside an open value) at that offset.
        const std::size_t cut = JsonReader::tooDeepOffset(text, size);
        document.Parse<kFlags>(text, cut);
        if (reason != nullptr) {
            *reason = "nested deeper than " + std::to_string(JsonReader::kMaxDepth) + " levels at offset " +
                      std::to_string(cut);
        }
        return false;
    }
    document.Parse<kFlags>(text, size);
    if (reason != nullptr) {
        *reason = std::string(rapidjson::GetParseError_En(document.GetParseError())) + " at offset " +
                  std::to_string(document.GetErrorOffset());
    }
    return false;
}

}  // namespace

bool JsonReader::parse(rapidjson::Document& document, const char* text, std::size_t size, std::string* reason) {
    if (text == nullptr) {
        text = "";
        size = 0;
    }
    rapidjson::MemoryStream bytes(text, size);
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(bytes);
    return parseThroughLimit<rapidjson::kParseDefaultFlags>(document, input, text, size, reason);
}

bool JsonReader::parseInPlace(rapidjson::Document& document, std::string_view text, std::string* reason) {
    // The in-place parser reads to a NUL: the copy ends in one, and a NUL inside the text ends the
    // copy's parse early, where the counted parse would refuse the text at that byte all the same.
    if (text.find('\0') != std::string_view::npos) return parse(document, text, reason);
    char* copy = static_cast<char*>(document.GetAllocator().Malloc(text.size() + 1));
    if (copy == nullptr) return parse(document, text, reason);
    if (!text.empty()) std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    rapidjson::InsituStringStream input(copy);
    return parseThroughLimit<rapidjson::kParseInsituFlag>(document, input, text.data(), text.size(), reason);
}

}  // namespace brisk
