/*
 * Fills a chest record from JSON and writes it back under the same keys, handling the motions
 * apart from the plain members.
 */
#include "level/ResourceChest.h"

#include "data/JsonMembers.h"

using J = JsonMembers;

ResourceChest::ResourceChest(const rapidjson::Value& value) {
    const rapidjson::Value* motionList = nullptr;
    J::readFields(value, {{"name", name}, {"position", position}, {"motionOn", motionOn},
                          {"motionTimeFix", motionTimeFix}, {"id", id}, {"motions", motionList}});
    // readFields only finds the list; its elements are read here.
    motions.read(motionList);
}

// Leaves id at -1 and the path off, with no motions.
ResourceChest::ResourceChest(const std::string& recordName) : ResourceUnit(recordName) {}

void ResourceChest::writeDataToJson(rapidjson::Value& value, Allocator& allocator) const {
    ResourceUnit::writeDataToJson(value, allocator);
    J::writePoint(value, allocator, "position", position);
    J::writeFlag(value, allocator, "motionOn", motionOn);
    J::writeFloat(value, allocator, "motionTimeFix", motionTimeFix);
    J::writeInt(value, allocator, "id", id);
    motions.writeDataToJson(value, allocator, "motions");
}
