/*
 * Reads a guide's text key and position from JSON and writes them back under the same keys.
 */
#include "level/ResourceGuide.h"

#include "data/JsonMembers.h"

using J = JsonMembers;

ResourceGuide::ResourceGuide(const rapidjson::Value& value) {
    J::readFields(value, {{"name", name}, {"position", position}, {"text", text}});
}

// The text stays at kDefaultText, the tag guide_tag_default.
ResourceGuide::ResourceGuide(const std::string& recordName) : ResourceUnit(recordName) {}

void ResourceGuide::writeDataToJson(rapidjson::Value& value, Allocator& allocator) const {
    ResourceUnit::writeDataToJson(value, allocator);
    J::writePoint(value, allocator, "position", position);
    J::writeTextRef(value, allocator, "text", text);
}
