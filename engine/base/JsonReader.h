#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

namespace brisk {

// The one way JSON text from files, packages and the network is parsed. A document nested deeper than
// `kMaxDepth` is refused as a parse error at the bracket that crosses the limit, before the parser
// descends into it, so neither the parse (recursive, at most kMaxDepth levels) nor the recursive walks
// of the readers that follow can run out of stack on a crafted or damaged file. The depth is counted on
// the parse's own events, in the same pass.
class JsonReader {
public:
    // Deeper than any document the game writes or ships, shallow enough for every recursive walk.
    static constexpr std::size_t kMaxDepth = 256;

    // Parses `text` into `document`. On failure the document reports `HasParseError()` (a too-deep
    // document is a parse error at the bracket that crosses the limit) and `reason` (when given)
    // says why.
    [[nodiscard]] static bool parse(rapidjson::Document& document, const char* text, std::size_t size,
                      std::string* reason = nullptr);
    [[nodiscard]] static bool parse(rapidjson::Document& document, std::string_view text, std::string* reason = nullptr) {
        return parse(document, text.data(), text.size(), reason);
    }

    // The same, with the document's strings read in place in one copy of the text made in the
    // document's own allocator (it lives as long as the document's values do), rather than copied
    // one by one: the faster read of a large document. Results and failures are those of parse.
    [[nodiscard]] static bool parseInPlace(rapidjson::Document& document, std::string_view text, std::string* reason = nullptr);

    // Offset of the first bracket that opens level `kMaxDepth + 1`, or `size` when the text stays
    // within the limit. Brackets inside strings do not count.
    static std::size_t tooDeepOffset(const char* text, std::size_t size);
};

}  // namespace brisk
