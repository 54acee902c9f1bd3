#pragma once

#include "core/ServiceInstance.h"
#include "data/DataPool.h"
#include "data/InfoLevel.h"

// The "InfoLevel" pool: normal levels. Created and loaded on the first getInstance(); lives to the end of the
// process.
class LevelPool : public DataPool<InfoLevel> {
public:
    static constexpr const char* kPoolName = "InfoLevel";

    // Null only when memory runs out (a later call tries again).
    static LevelPool* getInstance();
    static void destroyInstance();

    // One CSV row as the record object of this pool's file (CsvRows).
    bool createJasonUnitCSV(const std::vector<std::string>& row, rapidjson::Value& object,
                            rapidjson::Document::AllocatorType& allocator) override;

private:
    LevelPool();
    template <typename, AtExit>
    friend class ServiceInstance;
    static ServiceInstance<LevelPool> _instance;
};
