#include "level/ResourceGuide.h"

#include "data/JsonMembers.h"

using J = JsonMembers;

ResourceGuide::ResourceGuide(const rapidjson::Value& value) : ResourceUnit(value) {
    J::readPoint(value, "position", position);
    J::readText(value, "text", text);
}

ResourceGuide::ResourceGuide(const std::string& recordName) : ResourceUnit(recordName) {}

void ResourceGuide::writeDataToJson(rapidjson::Value& value, Allocator& allocator) const {
    ResourceUnit::writeDataToJson(value, allocator);
    J::writePoint(value, allocator, "position", position);
    J::writeTextRef(value, allocator, "text", text);
}
