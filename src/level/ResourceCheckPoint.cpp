/*
 * Reads a checkpoint's progress and position from JSON and writes them back under the same keys; a
 * key changed on one side must be changed on the other.
 */
#include "level/ResourceCheckPoint.h"

#include "data/JsonMembers.h"

using J = JsonMembers;

ResourceCheckPoint::ResourceCheckPoint(const rapidjson::Value& value) {
    J::readFields(value, {{"name", name}, {"progress", progress}, {"position", position}});
}

ResourceCheckPoint::ResourceCheckPoint(const std::string& recordName) : ResourceUnit(recordName) {}

void ResourceCheckPoint::writeDataToJson(rapidjson::Value& value, Allocator& allocator) const {
    ResourceUnit::writeDataToJson(value, allocator);
    J::writeInt(value, allocator, "progress", progress);
    J::writePoint(value, allocator, "position", position);
}
