#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/SafeInt.h"
#include "engine/base/Counted.h"
#include "platform/SdkStatistics.h"

// The play record of one level: best progress, most foods collected, best time, the rewarded videos
// that open the level, the level's once-only analytics events, and two flags that exist only in memory.
// Records live in the "Level" document (LevelData), which saves them; the members are changed directly by
// the play scene and its pages. GL thread only.
class LevelPlayData : public brisk::Counted {
public:
    // Videos at which a level stays open for good.
    static constexpr int kVideosToUnlock = 5;

    // A record never played: fastTime -1, every other number 0, flags false.
    explicit LevelPlayData(int levelId);
    // Reads a saved record (see LevelPlayData.cpp for the rules) and runs the daily video check.
    explicit LevelPlayData(const rapidjson::Value& record);
    ~LevelPlayData() override = default;

    // Appends the ten saved members in their order.
    virtual void writeDataToJson(rapidjson::Value& object, rapidjson::Document::AllocatorType& allocator) const;

    bool islogEvent(const std::string& name) const;
    // The level's analytics events, with "level" (the id) added; none of them saves.
    void logEvent(const std::string& name, const SdkStatistics::Params& params);
    void logEventOnce(const std::string& name, const SdkStatistics::Params& params);
    void logEventVideo(const std::string& scene, const SdkStatistics::Params& params);
    void logEventTryVideo(const std::string& scene, const SdkStatistics::Params& params);

    std::int32_t id = 0;
    SafeInt fastTime{-1};        // centiseconds; -1 while never finished
    bool firstPlayed = false;
    std::int32_t collectCurrent = 0;
    std::int32_t collectMax = 0;
    std::int32_t progress = 0;
    std::int32_t lookAdsNumber = 0;
    std::int64_t lookAdsDay = 0;  // UTC day number; stored as a 32-bit integer
    bool usedKey = false;
    std::vector<std::string> events;
    bool unlocked = false;         // not saved
    bool unlockedByVideo = false;  // not saved

private:
    void sendVideoEvent(const char* event, const std::string& scene, const SdkStatistics::Params& params) const;
};
