#pragma once

#include "core/ServiceInstance.h"
#include "data/DataPool.h"
#include "data/InfoLevelList.h"

// The "InfoLevelList" pool: the level list's entries; building it loads LevelPool and LevelSPool first.
// Created and loaded on the first getInstance(); lives to the end of the process.
class LevelListPool : public DataPool<InfoLevelList> {
public:
    static constexpr const char* kPoolName = "InfoLevelList";

    // Null only when memory runs out (a later call tries again).
    static LevelListPool* getInstance();
    static void destroyInstance();

    // One CSV row as the record object of this pool's file (CsvRows).
    bool createJasonUnitCSV(const std::vector<std::string>& row, rapidjson::Value& object,
                            rapidjson::Document::AllocatorType& allocator) override;

private:
    LevelListPool();
    template <typename, AtExit>
    friend class ServiceInstance;
    static ServiceInstance<LevelListPool> _instance;
};
