// Feeds arbitrary bytes to the save-file reader: inflate (capped), parse, device check. A save that is
// accepted must hold this device's code and must survive being written and read again unchanged.
#include <rapidjson/document.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/SaveFileFormat.h"
#include "core/SecretCodec.h"

namespace {
const std::string kDevice = "fuzzdevice0001";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text;
    const bool inflated = SecretCodec::decompress(data, size, text);
    if (!inflated && !text.empty()) std::abort();
    if (text.size() > SecretCodec::kMaxInflatedBytes) std::abort();

    rapidjson::Document document;
    if (!SaveFileFormat::decode(data, size, kDevice, document)) return 0;
    if (!inflated || !document.IsObject()) std::abort();
    const auto device = document.FindMember(SaveFileFormat::kDeviceMember);
    if (device == document.MemberEnd() || !device->value.IsString() || kDevice != device->value.GetString())
        std::abort();

    std::vector<std::uint8_t> bytes;
    if (!SaveFileFormat::encode(document, kDevice, bytes)) std::abort();
    rapidjson::Document back;
    if (!SaveFileFormat::decode(bytes.data(), bytes.size(), kDevice, back)) std::abort();
    if (SaveFileFormat::compactText(back) != SaveFileFormat::compactText(document)) std::abort();
    return 0;
}
