/*
 * Holds the level progress in memory and turns it to and from JSON. The two record maps own their
 * entries by reference count: insertion retains, and replacing, clearing or destroying the state
 * releases. Reading empties both maps before filling them, so record pointers taken earlier must
 * not be used afterwards unless the holder retained them.
 */
#include "data/LevelDataState.h"

#include <new>

#include "data/JsonMembers.h"
#include "data/LevelPlayData.h"
#include "data/SaveClock.h"

namespace {

void insertInto(std::map<int, LevelPlayData*>& map, int id, LevelPlayData* record) {
    if (record == nullptr) return;
    // Retained before the old entry is released, so inserting the record already stored under this
    // id cannot destroy it in between.
    record->retain();
    auto found = map.find(id);
    if (found != map.end()) {
        found->second->release();
        found->second = record;
    } else {
        map.emplace(id, record);
    }
}

void releaseAll(std::map<int, LevelPlayData*>& map) {
    for (auto& entry : map) entry.second->release();
    map.clear();
}

void readRecords(const rapidjson::Value& object, const char* key, std::map<int, LevelPlayData*>& map) {
    // Emptied before the list is looked up, so a save without the list leaves no old records
    // behind.
    releaseAll(map);
    const rapidjson::Value* list = JsonMembers::findArray(object, key);
    if (list == nullptr) return;
    for (const rapidjson::Value& element : list->GetArray()) {
        if (!element.IsObject()) continue;
        LevelPlayData* record = new (std::nothrow) LevelPlayData(element);
        if (record == nullptr) continue;
        // The key comes from the record itself. When two saved elements have the same id the later
        // one replaces the earlier, and elements without a readable id all land on 0.
        insertInto(map, record->id, record);
        // Gives up the reference from creation, leaving the map's own.
        record->release();
    }
}

void writeRecords(rapidjson::Value& object, rapidjson::Document::AllocatorType& allocator, const char* key,
                  const std::map<int, LevelPlayData*>& map) {
    rapidjson::Value list(rapidjson::kArrayType);
    for (const auto& entry : map) {
        rapidjson::Value record(rapidjson::kObjectType);
        entry.second->writeDataToJson(record, allocator);
        list.PushBack(record, allocator);
    }
    // The key is referenced and not copied, so it has to outlive the document; the callers pass
    // literals.
    object.AddMember(rapidjson::StringRef(key), list, allocator);
}

}  // namespace

LevelDataState::~LevelDataState() { clearLevels(); }

void LevelDataState::readJson(const rapidjson::Value& object) {
    JsonMembers::readInt(object, "dataVersion", dataVersion);
    JsonMembers::readInt(object, "lastPlay", lastPlay);
    // Read through a 32-bit variable because the saved form is 32-bit while the field is 64-bit.
    std::int32_t seconds = 0;
    if (JsonMembers::readInt(object, "firstPlaySeconds", seconds)) firstPlaySeconds = seconds;
    // Must come after lastPlay is read, since it overrides it. Read into a fresh state, a save
    // with lastPlay 7 and no dataVersion ends with lastPlay 2 and version 1; once saved with
    // version 1, its lastPlay is kept on later loads.
    if (dataVersion < kDataVersion) {
        lastPlay = kUnversionedLastPlay;
        dataVersion = kDataVersion;
    }
    readRecords(object, "levels", levels);
    readRecords(object, "levelsSkin", levelsSkin);
    events.clear();
    if (const rapidjson::Value* list = JsonMembers::findArray(object, "events")) {
        for (const rapidjson::Value& element : list->GetArray())
            if (element.IsString()) events.emplace_back(element.GetString());
    }
    JsonMembers::readIds(object, "enteredIds", enteredIds);
    JsonMembers::readIds(object, "clearedIds", clearedIds);
}

void LevelDataState::writeJson(rapidjson::Value& object, rapidjson::Document::AllocatorType& allocator) const {
    JsonMembers::writeInt(object, allocator, "dataVersion", dataVersion);
    JsonMembers::writeInt(object, allocator, "firstPlaySeconds", SaveClock::toStored32(firstPlaySeconds));
    JsonMembers::writeInt(object, allocator, "lastPlay", lastPlay);
    writeRecords(object, allocator, "levels", levels);
    writeRecords(object, allocator, "levelsSkin", levelsSkin);
    rapidjson::Value names(rapidjson::kArrayType);
    for (const std::string& event : events)
        names.PushBack(rapidjson::Value(event.c_str(), static_cast<rapidjson::SizeType>(event.size()), allocator), allocator);
    object.AddMember("events", names, allocator);
    JsonMembers::writeIds(object, allocator, "enteredIds", enteredIds);
    JsonMembers::writeIds(object, allocator, "clearedIds", clearedIds);
}

void LevelDataState::resetForNewPlayer() {
    lastPlay = 0;
    firstPlaySeconds = SaveClock::nowSeconds();
    clearLevels();
    // Marks the new state as current, so its first reload does not replace lastPlay as it would
    // for an unversioned save.
    dataVersion = kDataVersion;
}

void LevelDataState::insertLevel(int id, LevelPlayData* record) { insertInto(levels, id, record); }

void LevelDataState::insertLevelSkin(int id, LevelPlayData* record) { insertInto(levelsSkin, id, record); }

void LevelDataState::clearLevels() {
    releaseAll(levels);
    releaseAll(levelsSkin);
}
