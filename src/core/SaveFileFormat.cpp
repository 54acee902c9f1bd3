#include "core/SaveFileFormat.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/SecretCodec.h"
#include "engine/base/JsonReader.h"

bool SaveFileFormat::encode(rapidjson::Document& document, const std::string& deviceCode,
                            std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    if (!document.IsObject()) return false;
    // A document read back from an earlier save carries the member already; it must stay single, as a
    // reader takes the first one.
    while (document.RemoveMember(kDeviceMember)) {
    }
    auto& allocator = document.GetAllocator();
    document.AddMember(rapidjson::Value(kDeviceMember, allocator),
                       rapidjson::Value(deviceCode.data(), static_cast<rapidjson::SizeType>(deviceCode.size()),
                                        allocator),
                       allocator);
    // The writer stops at a value JSON cannot hold (an infinite or NaN real): the text would be cut off
    // there and the save unreadable, so nothing is encoded and the caller keeps the file it has.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    if (!document.Accept(writer)) return false;
    return SecretCodec::compress(std::string(buffer.GetString(), buffer.GetSize()), bytes);
}

bool SaveFileFormat::decode(const std::uint8_t* data, std::size_t size, const std::string& deviceCode,
                            rapidjson::Document& document) {
    std::string text;
    if (!SecretCodec::decompress(data, size, text)) return false;

    rapidjson::Document parsed;
    if (!brisk::JsonReader::parse(parsed, text)) return false;
    document.Swap(parsed);

    if (!document.IsObject() || document.MemberCount() == 0) return false;
    const auto device = document.FindMember(kDeviceMember);
    if (device == document.MemberEnd() || !device->value.IsString()) return false;
    return device->value.GetStringLength() == deviceCode.size() &&
           deviceCode.compare(0, deviceCode.size(), device->value.GetString(), device->value.GetStringLength()) == 0;
}

std::string SaveFileFormat::compactText(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}
