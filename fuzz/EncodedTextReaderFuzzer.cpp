// Feeds arbitrary bytes to the encoded text readers (plain and coded, with and without device code, as
// lines and as JSON documents). The plain reader must be undone exactly by the position codec, and the
// coded reader must keep every line feed where it was.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CoderFuzzFolder.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DataCoder* coder = coderInFuzzFolder();
    const std::string path = coder->getUserDataPath() + "ads_args.server";
    writeFileOrDie(path, data, size);
    const std::string raw(reinterpret_cast<const char*>(data), size);

    std::string plain;
    check(coder->readStringFromEncodeFile(path, plain, false, false));
    check(plain.size() == size);
    check(coder->deepEncodeString(plain) == raw);
    std::string plainWithCode;
    check(coder->readStringFromEncodeFile(path, plainWithCode, true, false));
    check(plainWithCode == plain);

    std::string coded;
    check(coder->readStringFromEncodeFile(path, coded, false, true));
    check(coded.size() == size);
    for (std::size_t i = 0; i < size; ++i) check((raw[i] == '\n') == (coded[i] == '\n'));

    std::vector<std::string> lines;
    coder->readStringLinesFromEncodeFile(path, lines, false);
    for (const std::string& line : lines) check(!line.empty() && line.find('\n') == std::string::npos);
    coder->readStringLinesFromDecodeFile(path, lines);

    rapidjson::Document document;
    // Only the document's state matters below; either read may refuse the bytes.
    static_cast<void>(coder->readJsonDocFromEncodeFile(path, document, false, true, true));
    static_cast<void>(coder->readJsonDocFromEncodeFile(path, document, false, true, false));
    if (!document.HasParseError() && document.IsObject()) {
        brisk::ValueMap map;
        check(coder->convertJsonMapToValueMap(document, map));
        coder->writeValueMapToJsonString(map);
    }
    return 0;
}
