#pragma once

#include <string>

#include "core/ServiceInstance.h"
#include "data/LevelDataState.h"
#include "data/LevelPlayData.h"
#include "data/SavingData.h"

class InfoLevel;

// The player's level progress: the save document "Level" and a process-wide singleton, loaded once on
// first use. It holds one play record per normal and skin level looked up or saved, the levels entered
// and cleared with their once-only analytics milestones, the start of the player's history and the level
// list's last position. No operation here saves: callers call saveData() after their changes. GL thread.
class LevelData : public SavingData, public LevelDataState {
public:
    static constexpr const char* kName = "Level";

    static LevelData* getInstance();
    static void destroyInstance();

    void loadDataFromJson(rapidjson::Value& value) override;
    void writeDataToJson(rapidjson::Value& value, rapidjson::Document::AllocatorType& allocator) override;
    void init() override;

    // The record of a normal (or skin) level, created when absent and kept by the document.
    LevelPlayData* getLevelData(int id);
    LevelPlayData* getLevelDataSkin(int id);
    // By the level's kind; null for a null record.
    LevelPlayData* getLevelData(const InfoLevel* level);

    // Opens the levels flagged "unlock" and one more level per level at progress 100, in id order, and
    // the skin levels whose needClear is at most the number of open normal levels. Only ever sets flags.
    void updateLevelUnlock();
    // Normal levels whose collected count is not 0 and equals their total.
    int getFullCollectionNumber() const;

    // "secGlobal": seconds since the player's first start, as parameter and value.
    void logEvent(const std::string& name);
    void logEventOnce(const std::string& name);
    // "total_enter_<n>" / "total_clear_<n>" once per newly entered / cleared level.
    void manageEnteredLevel(int id);
    void manageClearedLevel(int id);

private:
    LevelData();
    ~LevelData() override = default;
    template <typename, AtExit>
    friend class ServiceInstance;
    static ServiceInstance<LevelData> _instance;
};
