/*
 * Builds the whole tree of a level from the root JSON object and writes it back as JSON. One
 * readFields call fills the plain members and finds the eight lists, each list then reads its own
 * elements, and the borders are ordered last. Two static helpers read just the scene or the guide
 * texts from the same document, so their keys and defaults must be kept in step with the tree's.
 */
#include "level/ResourceLevel.h"

#include <utility>

#include "data/JsonMembers.h"

using J = JsonMembers;

ResourceLevel::ResourceLevel(const rapidjson::Value& value) {
    const rapidjson::Value* bucketList = nullptr;
    const rapidjson::Value* monsterList = nullptr;
    const rapidjson::Value* foodList = nullptr;
    const rapidjson::Value* windList = nullptr;
    const rapidjson::Value* checkpointList = nullptr;
    const rapidjson::Value* guideList = nullptr;
    const rapidjson::Value* skillList = nullptr;
    const rapidjson::Value* chestList = nullptr;
    J::readFields(value, {{"name", name}, {"buckets", bucketList}, {"monsters", monsterList}, {"foods", foodList},
                          {"winds", windList}, {"checkpoints", checkpointList}, {"guides", guideList},
                          {"skills", skillList}, {"chests", chestList}, {"starting", starting},
                          {"finishing", finishing}, {"scene", scene}, {"windSkin", windSkin},
                          {"sceneAncher", sceneAncher}, {"sceneMoved", sceneMoved}, {"sceneColor", sceneColor},
                          {"cloud", cloud}, {"cloudSpeed", cloudSpeed}, {"cloudColor", cloudColor},
                          {"borderL", borderL}, {"borderR", borderR}, {"borderB", borderB}, {"borderT", borderT}});
    buckets.read(bucketList);
    monsters.read(monsterList);
    foods.read(foodList);
    winds.read(windList);
    checkpoints.read(checkpointList);
    guides.read(guideList);
    skills.read(skillList);
    chests.read(chestList);
    // Borders given the wrong way round are exchanged: borderB 500 with borderT -200 becomes -200
    // and 500. This must wait until both members of a pair are read, or a default could be swapped
    // with a file value.
    if (borderT < borderB) std::swap(borderT, borderB);
    if (borderR < borderL) std::swap(borderR, borderL);
}

// Needs no border ordering, as the defaults already run from -1000 to 1000.
ResourceLevel::ResourceLevel(const std::string& recordName) : ResourceUnit(recordName) {}

std::int32_t ResourceLevel::sceneOf(const rapidjson::Value& value) {
    // Has to equal the default of the scene member, or the two readings would differ for a level
    // without the key.
    std::int32_t scene = 0;
    J::readInt(value, "scene", scene);
    return scene;
}

std::vector<std::string> ResourceLevel::guideTextsOf(const rapidjson::Value& value) {
    const rapidjson::Value* guideList = nullptr;
    // Asks for the guides alone, which spares the monsters' animation lookups and polygon reading.
    J::readFields(value, {{"guides", guideList}});
    ResourceVector<ResourceGuide> read;
    read.read(guideList);
    std::vector<std::string> texts;
    // Copies each text, as the guide records are released with the local vector on return.
    for (const ResourceGuide* guide : read) texts.push_back(guide->text);
    return texts;
}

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
