#include "level/ResourceChest.h"

#include "data/JsonMembers.h"

using J = JsonMembers;

ResourceChest::ResourceChest(const rapidjson::Value& value) : ResourceUnit(value) {
    motions.read(value, "motions");
    J::readPoint(value, "position", position);
    J::readFlag(value, "motionOn", motionOn);
    J::readFloat(value, "motionTimeFix", motionTimeFix);
    J::readInt(value, "id", id);
}

ResourceChest::ResourceChest(const std::string& recordName) : ResourceUnit(recordName) {}

void ResourceChest::writeDataToJson(rapidjson::Value& value, Allocator& allocator) const {
    ResourceUnit::writeDataToJson(value, allocator);
    J::writePoint(value, allocator, "position", position);
    J::writeFlag(value, allocator, "motionOn", motionOn);
    J::writeFloat(value, allocator, "motionTimeFix", motionTimeFix);
    J::writeInt(value, allocator, "id", id);
    motions.writeDataToJson(value, allocator, "motions");
}
