/*
 * Keeps the player's level progress and works out which levels are open. The first getInstance()
 * builds the object, whose constructor reads the save or starts a new player. Looking up a level
 * also adds a record for it to the document. The opened flags are not saved, so
 * updateLevelUnlock() has to set them again after a load.
 */
#include "data/LevelData.h"

#include <algorithm>
#include <new>
#include <vector>

#include "data/InfoLevel.h"
#include "data/InfoLevelS.h"
#include "data/LevelPlayData.h"
#include "data/LevelPool.h"
#include "data/LevelSPool.h"
#include "data/SaveClock.h"
#include "platform/SdkStatistics.h"

ServiceInstance<LevelData> LevelData::_instance;

namespace {

// The insert member must fill the same map that is searched, or each lookup of a missing id would
// create another record.
LevelPlayData* findOrCreate(std::map<int, LevelPlayData*>& map, int id,
                            void (LevelDataState::*insert)(int, LevelPlayData*), LevelDataState& state) {
    const auto found = map.find(id);
    if (found != map.end()) return found->second;
    LevelPlayData* record = new (std::nothrow) LevelPlayData(id);
    if (record == nullptr) return nullptr;
    (state.*insert)(id, record);
    record->release();  // the map holds the only reference
    return record;
}

// The id is stored before the name is built, so the number includes it: with 4 and 9 stored, id 6
// sends a name ending in 3, and a second 6 sends nothing.
void milestone(std::vector<std::int32_t>& ids, int id, const char* prefix, LevelData& data) {
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) return;
    ids.push_back(id);
    data.logEventOnce(prefix + std::to_string(ids.size()));
}

}  // namespace

LevelData::LevelData() {
    // The name has to be set first, since loadData() finds the save by it. Calling loadData() from
    // this constructor lets its virtual calls reach this class's overrides.
    name = kName;
    loadData();
}

LevelData* LevelData::getInstance() {
    return _instance.get([] { return new (std::nothrow) LevelData(); });
}

void LevelData::destroyInstance() { _instance.destroy(); }

void LevelData::loadDataFromJson(rapidjson::Value& value) { readJson(value); }

void LevelData::writeDataToJson(rapidjson::Value& value, rapidjson::Document::AllocatorType& allocator) {
    writeJson(value, allocator);
}

void LevelData::init() { resetForNewPlayer(); }

LevelPlayData* LevelData::getLevelData(int id) { return findOrCreate(levels, id, &LevelDataState::insertLevel, *this); }

LevelPlayData* LevelData::getLevelDataSkin(int id) {
    return findOrCreate(levelsSkin, id, &LevelDataState::insertLevelSkin, *this);
}

LevelPlayData* LevelData::getLevelData(const InfoLevel* level) {
    if (level == nullptr) return nullptr;
    return level->kind == InfoLevel::kSkin ? getLevelDataSkin(level->id) : getLevelData(level->id);
}

void LevelData::updateLevelUnlock() {
    LevelPool* pool = LevelPool::getInstance();
    std::vector<int> ids;
    // Without a pool the list stays empty, so the loop below never uses the null pointer.
    if (pool != nullptr) pool->getAllUnitId(ids);
    int cleared = 0;
    for (int id : ids) {
        LevelPlayData* record = getLevelData(id);
        if (record != nullptr && record->progress >= 100) ++cleared;
    }
    for (int id : ids) {
        const InfoLevel* level = pool->findRecord(id);
        LevelPlayData* record = getLevelData(id);
        if (level == nullptr || record == nullptr) continue;
        // Flagged levels open without using up the count. With ids 1 to 4, only 1 flagged and only
        // 1 at progress 100, level 1 opens free, level 2 takes the single count and the loop
        // stops.
        if (level->unlock) {
            record->unlocked = true;
            continue;
        }
        if (cleared == 0) break;
        record->unlocked = true;
        if (--cleared == 0) break;
    }
    // Counted after the loop so that levels opened just now help towards needClear: with 3 open, a
    // skin level needing 3 opens and one needing 4 stays shut.
    const int open = static_cast<int>(std::count_if(levels.begin(), levels.end(),
                                                    [](const auto& entry) { return entry.second->unlocked; }));
    LevelSPool* skinPool = LevelSPool::getInstance();
    std::vector<int> skinIds;
    if (skinPool != nullptr) skinPool->getAllUnitId(skinIds);
    for (int id : skinIds) {
        const InfoLevelS* level = skinPool->findRecord(id);
        if (level == nullptr || level->needClear > open) continue;
        if (LevelPlayData* record = getLevelDataSkin(id)) record->unlocked = true;
    }
}

int LevelData::getFullCollectionNumber() const {
    // A record never played has 0 of 0, so the test against 0 keeps it from counting as complete.
    return static_cast<int>(std::count_if(levels.begin(), levels.end(), [](const auto& entry) {
        return entry.second->collectCurrent != 0 && entry.second->collectCurrent == entry.second->collectMax;
    }));
}

void LevelData::logEvent(const std::string& eventName) {
    const std::int64_t seconds = SaveClock::nowSeconds() - firstPlaySeconds;
    SdkStatistics::getInstance()->logEvent(eventName, {{"secGlobal", std::to_string(seconds)}}, seconds);
}

void LevelData::logEventOnce(const std::string& eventName) {
    if (std::find(events.begin(), events.end(), eventName) != events.end()) return;
    events.push_back(eventName);
    logEvent(eventName);
}

void LevelData::manageEnteredLevel(int id) { milestone(enteredIds, id, "total_enter_", *this); }

void LevelData::manageClearedLevel(int id) { milestone(clearedIds, id, "total_clear_", *this); }
