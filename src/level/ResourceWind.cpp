/*
 * Reads and writes a wind zone as JSON: its name plus position, size and force, each of these
 * three stored as a point. Constructor and writer have to use the same keys.
 */
#include "level/ResourceWind.h"

#include "data/JsonMembers.h"

using J = JsonMembers;

ResourceWind::ResourceWind(const rapidjson::Value& value) {
    J::readFields(value, {{"name", name}, {"position", position}, {"size", size}, {"force", force}});
}

ResourceWind::ResourceWind(const std::string& recordName) : ResourceUnit(recordName) {}

void ResourceWind::writeDataToJson(rapidjson::Value& value, Allocator& allocator) const {
    ResourceUnit::writeDataToJson(value, allocator);
    J::writePoint(value, allocator, "position", position);
    J::writePoint(value, allocator, "size", size);
    J::writePoint(value, allocator, "force", force);
}
