/*
 * Provides the single pool of level list entries, filled by its constructor and fed row by row
 * through the CSV converter.
 */
#include "data/LevelListPool.h"

#include <new>

#include "data/CsvRows.h"

ServiceInstance<LevelListPool> LevelListPool::_instance;

LevelListPool::LevelListPool() { preloadStaticData(kPoolName); }

LevelListPool* LevelListPool::getInstance() {
    // A failed allocation gives null here instead of throwing.
    return _instance.get([] { return new (std::nothrow) LevelListPool(); });
}

void LevelListPool::destroyInstance() { _instance.destroy(); }

bool LevelListPool::createJasonUnitCSV(const std::vector<std::string>& row, rapidjson::Value& object,
                            rapidjson::Document::AllocatorType& allocator) {
    return CsvRows::levelList(row, object, allocator);
}
