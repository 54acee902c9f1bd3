#include "level/ResourceFood.h"

#include "data/JsonMembers.h"

using J = JsonMembers;

ResourceFood::ResourceFood(const rapidjson::Value& value) : ResourceUnit(value) {
    motions.read(value, "motions");
    J::readPoint(value, "position", position);
    J::readFlag(value, "motionOn", motionOn);
    J::readFloat(value, "motionTimeFix", motionTimeFix);
}

ResourceFood::ResourceFood(const std::string& recordName) : ResourceUnit(recordName) {}

void ResourceFood::writeDataToJson(rapidjson::Value& value, Allocator& allocator) const {
    ResourceUnit::writeDataToJson(value, allocator);
    J::writePoint(value, allocator, "position", position);
    J::writeFlag(value, allocator, "motionOn", motionOn);
    J::writeFloat(value, allocator, "motionTimeFix", motionTimeFix);
    motions.writeDataToJson(value, allocator, "motions");
}
