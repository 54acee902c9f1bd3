/*
 * Provides the single pool of skin levels, filled by its constructor and fed row by row through
 * its own CSV converter.
 */
#include "data/LevelSPool.h"

#include <new>

#include "data/CsvRows.h"

ServiceInstance<LevelSPool> LevelSPool::_instance;

LevelSPool::LevelSPool() { preloadStaticData(kPoolName); }

LevelSPool* LevelSPool::getInstance() {
    // A failed allocation gives null here instead of throwing.
    return _instance.get([] { return new (std::nothrow) LevelSPool(); });
}

void LevelSPool::destroyInstance() { _instance.destroy(); }

bool LevelSPool::createJasonUnitCSV(const std::vector<std::string>& row, rapidjson::Value& object,
                            rapidjson::Document::AllocatorType& allocator) {
    return CsvRows::levelS(row, object, allocator);
}
