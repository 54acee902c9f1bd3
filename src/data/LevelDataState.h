#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class LevelPlayData;

// The saved state of the level progress document ("Level") and its JSON form, apart from the file and
// the singleton (LevelData adds those), so the reader can be run on any bytes by itself. Each map holds
// one reference on each of its records.
class LevelDataState {
public:
    static constexpr std::int32_t kDataVersion = 1;
    // Where the level list opens for a document written before versions were kept.
    static constexpr std::int32_t kUnversionedLastPlay = 2;

    LevelDataState() = default;
    LevelDataState(const LevelDataState&) = delete;
    LevelDataState& operator=(const LevelDataState&) = delete;
    ~LevelDataState();

    // Fills the state from a saved object; members missing or of another type keep their values (the
    // containers end up empty), elements of the wrong type are skipped.
    void readJson(const rapidjson::Value& object);
    // Appends the eight members in their order.
    void writeJson(rapidjson::Value& object, rapidjson::Document::AllocatorType& allocator) const;
    // The new player: no records, version 1, list at 0, history starting now.
    void resetForNewPlayer();

    // A null record does nothing; the record is retained and replaces (releasing) one stored under id.
    void insertLevel(int id, LevelPlayData* record);
    void insertLevelSkin(int id, LevelPlayData* record);
    void clearLevels();

    std::int32_t dataVersion = 0;
    std::int64_t firstPlaySeconds = 0;  // stored as a 32-bit integer
    std::int32_t lastPlay = 0;
    std::map<int, LevelPlayData*> levels;
    std::map<int, LevelPlayData*> levelsSkin;
    std::vector<std::string> events;
    std::vector<std::int32_t> enteredIds;
    std::vector<std::int32_t> clearedIds;
};
