#include "level/ResourceUnit.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "data/JsonMembers.h"

ResourceUnit::ResourceUnit(const rapidjson::Value& value) { JsonMembers::readText(value, "name", name); }

ResourceUnit::ResourceUnit(const std::string& recordName) : name(recordName) {}

void ResourceUnit::writeDataToJson(rapidjson::Value& value, Allocator& allocator) const {
    JsonMembers::writeTextRef(value, allocator, "name", name);
}

bool ResourceUnit::parseLevelText(rapidjson::Document& document, const std::string& text) {
    document.Parse(text.data(), text.size());
    return !document.HasParseError() && document.IsObject() && document.MemberCount() > 0;
}

std::string ResourceUnit::toJsonText() const {
    rapidjson::Document document(rapidjson::kObjectType);
    writeDataToJson(document, document.GetAllocator());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}
