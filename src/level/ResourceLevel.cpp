#include "level/ResourceLevel.h"

#include <utility>

#include "data/JsonMembers.h"

using J = JsonMembers;

ResourceLevel::ResourceLevel(const rapidjson::Value& value) : ResourceUnit(value) {
    buckets.read(value, "buckets");
    monsters.read(value, "monsters");
    foods.read(value, "foods");
    winds.read(value, "winds");
    checkpoints.read(value, "checkpoints");
    guides.read(value, "guides");
    skills.read(value, "skills");
    chests.read(value, "chests");
    J::readPoint(value, "starting", starting);
    J::readPoint(value, "finishing", finishing);
    J::readInt(value, "scene", scene);
    J::readInt(value, "windSkin", windSkin);
    J::readPoint(value, "sceneAncher", sceneAncher);
    J::readPoint(value, "sceneMoved", sceneMoved);
    J::readColor(value, "sceneColor", sceneColor);
    J::readInt(value, "cloud", cloud);
    J::readPoint(value, "cloudSpeed", cloudSpeed);
    J::readColor(value, "cloudColor", cloudColor);
    J::readInt(value, "borderL", borderL);
    J::readInt(value, "borderR", borderR);
    J::readInt(value, "borderB", borderB);
    J::readInt(value, "borderT", borderT);
    if (borderT < borderB) std::swap(borderT, borderB);
    if (borderR < borderL) std::swap(borderR, borderL);
}

ResourceLevel::ResourceLevel(const std::string& recordName) : ResourceUnit(recordName) {}

void ResourceLevel::writeDataToJson(rapidjson::Value& value, Allocator& allocator) const {
    ResourceUnit::writeDataToJson(value, allocator);
    buckets.writeDataToJson(value, allocator, "buckets");
    monsters.writeDataToJson(value, allocator, "monsters");
    foods.writeDataToJson(value, allocator, "foods");
    winds.writeDataToJson(value, allocator, "winds");
    checkpoints.writeDataToJson(value, allocator, "checkpoints");
    guides.writeDataToJson(value, allocator, "guides");
    skills.writeDataToJson(value, allocator, "skills");
    chests.writeDataToJson(value, allocator, "chests");
    J::writePoint(value, allocator, "starting", starting);
    J::writePoint(value, allocator, "finishing", finishing);
    J::writeInt(value, allocator, "scene", scene);
    J::writeInt(value, allocator, "windSkin", windSkin);
    J::writePoint(value, allocator, "sceneAncher", sceneAncher);
    J::writePoint(value, allocator, "sceneMoved", sceneMoved);
    J::writeColor(value, allocator, "sceneColor", sceneColor);
    J::writeInt(value, allocator, "cloud", cloud);
    J::writePoint(value, allocator, "cloudSpeed", cloudSpeed);
    J::writeColor(value, allocator, "cloudColor", cloudColor);
    J::writeInt(value, allocator, "borderL", borderL);
    J::writeInt(value, allocator, "borderR", borderR);
    J::writeInt(value, allocator, "borderB", borderB);
    J::writeInt(value, allocator, "borderT", borderT);
}
