/*
 * Converts one level's play record from and to its saved JSON form. Loading starts from the values
 * of an unplayed record, overwrites those the save holds, then applies the daily video rule. That
 * rule depends on the current day, so loading the same save on another day can give a different
 * record.
 */
#include "data/LevelPlayData.h"

#include "data/JsonMembers.h"
#include "data/SaveClock.h"

namespace {

// A separate function because the id is needed in the initializer list, before the constructor
// body can read anything.
std::int32_t savedId(const rapidjson::Value& record) {
    std::int32_t id = 0;
    JsonMembers::readInt(record, "id", id);  // anything but a 32-bit integer is level 0
    return id;
}

}  // namespace

LevelPlayData::LevelPlayData(int levelId) : id(levelId) {}

// Delegating first gives each field its unplayed value, which stays when the saved member is
// missing or unusable.
LevelPlayData::LevelPlayData(const rapidjson::Value& record) : LevelPlayData(savedId(record)) {
    fastTime.readJson(record, "fastTime");
    JsonMembers::readFlag(record, "firstPlayed", firstPlayed);
    JsonMembers::readInt(record, "collectCurrent", collectCurrent);
    JsonMembers::readInt(record, "collectMax", collectMax);
    JsonMembers::readInt(record, "progress", progress);
    JsonMembers::readInt(record, "lookAdsNumber", lookAdsNumber);
    std::int32_t day = 0;
    if (JsonMembers::readInt(record, "lookAdsDay", day)) lookAdsDay = day;
    JsonMembers::readFlag(record, "usedKey", usedKey);
    events.clear();
    if (const rapidjson::Value* list = JsonMembers::find(record, "events"); list != nullptr && list->IsArray()) {
        for (const rapidjson::Value& element : list->GetArray())
            if (element.IsString()) events.emplace_back(element.GetString());  // up to the first NUL
    }

    // Once per load: fewer than five videos on an earlier day are dropped; five or more open the level.
    const std::int64_t today = SaveClock::today();
    // With 3 videos saved on day 100, a load on day 101 resets the count to 0; with 5 the count
    // stays and the level opens.
    if (lookAdsDay < today) {
        // Moved on to today so that videos watched from now on survive another load on the same
        // day.
        lookAdsDay = today;
        if (lookAdsNumber >= kVideosToUnlock)
            unlockedByVideo = true;
        else
            lookAdsNumber = 0;
    } else if (lookAdsNumber >= kVideosToUnlock) {
        // The flag itself is not saved, so it has to be derived from the count again on a same-day
        // load.
        unlockedByVideo = true;
    }
}

// The two unlocked flags are left out: unlockedByVideo is worked out from lookAdsNumber on load,
// and unlocked is set by LevelData::updateLevelUnlock().
void LevelPlayData::writeDataToJson(rapidjson::Value& object, rapidjson::Document::AllocatorType& allocator) const {
    JsonMembers::writeInt(object, allocator, "id", id);
    fastTime.writeJson(object, allocator, "fastTime");
    JsonMembers::writeFlag(object, allocator, "firstPlayed", firstPlayed);
    JsonMembers::writeInt(object, allocator, "collectCurrent", collectCurrent);
    JsonMembers::writeInt(object, allocator, "collectMax", collectMax);
    JsonMembers::writeInt(object, allocator, "progress", progress);
    JsonMembers::writeInt(object, allocator, "lookAdsNumber", lookAdsNumber);
    JsonMembers::writeInt(object, allocator, "lookAdsDay", SaveClock::toStored32(lookAdsDay));
    JsonMembers::writeFlag(object, allocator, "usedKey", usedKey);
    rapidjson::Value list(rapidjson::kArrayType);
    for (const std::string& event : events)
        list.PushBack(rapidjson::Value(event.c_str(), static_cast<rapidjson::SizeType>(event.size()), allocator), allocator);
    object.AddMember("events", list, allocator);
}

bool LevelPlayData::islogEvent(const std::string& name) const {
    for (const std::string& event : events)
        if (event == name) return true;
    return false;
}
