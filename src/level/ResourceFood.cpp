/*
 * Fills a food record from JSON and writes it back under the same keys, with its path kept as a
 * nested list.
 */
#include "level/ResourceFood.h"

#include "data/JsonMembers.h"

using J = JsonMembers;

ResourceFood::ResourceFood(const rapidjson::Value& value) {
    const rapidjson::Value* motionList = nullptr;
    J::readFields(value, {{"name", name}, {"position", position}, {"motionOn", motionOn},
                          {"motionTimeFix", motionTimeFix}, {"motions", motionList}});
    // Has to follow readFields, because motionList is null until the key has been looked up.
    motions.read(motionList);
}

// The path stays off and has no motions.
ResourceFood::ResourceFood(const std::string& recordName) : ResourceUnit(recordName) {}

void ResourceFood::writeDataToJson(rapidjson::Value& value, Allocator& allocator) const {
    ResourceUnit::writeDataToJson(value, allocator);
    J::writePoint(value, allocator, "position", position);
    J::writeFlag(value, allocator, "motionOn", motionOn);
    J::writeFloat(value, allocator, "motionTimeFix", motionTimeFix);
    motions.writeDataToJson(value, allocator, "motions");
}
