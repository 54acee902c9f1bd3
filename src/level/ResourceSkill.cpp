/*
 * Reads and writes a skill record together with its nested list of path segments. The plain fields
 * go through the key list in one pass, while the segments are handed to the list class in both
 * directions.
 */
#include "level/ResourceSkill.h"

#include "data/JsonMembers.h"

using J = JsonMembers;

ResourceSkill::ResourceSkill(const rapidjson::Value& value) {
    const rapidjson::Value* motionList = nullptr;
    J::readFields(value, {{"name", name}, {"type", type}, {"position", position}, {"motionOn", motionOn},
                          {"motionTimeFix", motionTimeFix}, {"motions", motionList}});
    // Runs after readFields, which sets the pointer; a null one leaves the list empty.
    motions.read(motionList);
}

ResourceSkill::ResourceSkill(const std::string& recordName) : ResourceUnit(recordName) {}

void ResourceSkill::writeDataToJson(rapidjson::Value& value, Allocator& allocator) const {
    ResourceUnit::writeDataToJson(value, allocator);
    J::writeInt(value, allocator, "type", type);
    J::writePoint(value, allocator, "position", position);
    J::writeFlag(value, allocator, "motionOn", motionOn);
    J::writeFloat(value, allocator, "motionTimeFix", motionTimeFix);
    motions.writeDataToJson(value, allocator, "motions");
}
