// Feeds arbitrary bytes to the reader of chained-encoded documents (".xson") and parses the result as
// the data pools do. The encoding has no check, so every input decodes; the fuzzer looks for crashes
// and checks that decoding is exactly undone by encoding with the same seed.
#include <rapidjson/document.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/SecretCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text;
    SecretCodec::decodeChained(data, size, text);
    if (size == 0) {
        if (!text.empty()) std::abort();
        return 0;
    }
    if (text.size() != size - 1) std::abort();

    std::vector<std::uint8_t> again;
    SecretCodec::encodeChained(text, data[0], again);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();

    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    if (!document.HasParseError() && document.IsObject()) {
        for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it) (void)it->value.GetType();
    }
    return 0;
}
