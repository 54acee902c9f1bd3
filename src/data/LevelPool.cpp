/*
 * Provides the single pool of normal levels, filled by its constructor and fed row by row through
 * the CSV converter.
 */
#include "data/LevelPool.h"

#include <new>

#include "data/CsvRows.h"

ServiceInstance<LevelPool> LevelPool::_instance;

LevelPool::LevelPool() { preloadStaticData(kPoolName); }

LevelPool* LevelPool::getInstance() {
    // A failed allocation gives null here instead of throwing.
    return _instance.get([] { return new (std::nothrow) LevelPool(); });
}

void LevelPool::destroyInstance() { _instance.destroy(); }

bool LevelPool::createJasonUnitCSV(const std::vector<std::string>& row, rapidjson::Value& object,
                            rapidjson::Document::AllocatorType& allocator) {
    return CsvRows::level(row, object, allocator);
}
