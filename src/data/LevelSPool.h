#pragma once

#include "core/ServiceInstance.h"
#include "data/DataPool.h"
#include "data/InfoLevelS.h"

// The "InfoLevelS" pool: skin levels. Created and loaded on the first getInstance(); lives to the end of the
// process.
class LevelSPool : public DataPool<InfoLevelS> {
public:
    static constexpr const char* kPoolName = "InfoLevelS";

    // Null only when memory runs out (a later call tries again).
    static LevelSPool* getInstance();
    static void destroyInstance();

    // One CSV row as the record object of this pool's file (CsvRows).
    bool createJasonUnitCSV(const std::vector<std::string>& row, rapidjson::Value& object,
                            rapidjson::Document::AllocatorType& allocator) override;

private:
    LevelSPool();
    template <typename, AtExit>
    friend class ServiceInstance;
    static ServiceInstance<LevelSPool> _instance;
};
