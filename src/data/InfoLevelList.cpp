/*
 * Turns a type and an id from JSON into a held pointer to a level record. The lookup happens once,
 * in the constructor, so the matching pool has to be filled before this list is built.
 */
#include "data/InfoLevelList.h"

#include "data/JsonMembers.h"
#include "data/LevelPool.h"
#include "data/LevelSPool.h"

InfoLevelList::InfoLevelList(const rapidjson::Value& record) : DataUnit(record) {
    JsonMembers::readInt(record, "type", type);
    JsonMembers::readInt(record, "levelId", levelId);
    InfoLevel* found = nullptr;
    if (type == kNormalLevel) {
        if (LevelPool* pool = LevelPool::getInstance()) found = pool->findRecord(levelId);
    } else if (type == kSkinLevel) {
        if (LevelSPool* pool = LevelSPool::getInstance()) found = pool->findRecord(levelId);
    }
    if (found != nullptr) {
        found->retain();
        level = found;
    }
}

InfoLevelList::InfoLevelList(const std::string&) {}

InfoLevelList::~InfoLevelList() {
    // Balances the constructor's retain; an entry that found no level has nothing to give back.
    if (level != nullptr) level->release();
}
