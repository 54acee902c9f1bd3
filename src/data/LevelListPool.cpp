#include "data/LevelListPool.h"

#include <new>

#include "data/CsvRows.h"

LevelListPool* LevelListPool::_instance = nullptr;

LevelListPool::LevelListPool() { preloadStaticData(kPoolName); }

LevelListPool* LevelListPool::getInstance() {
    if (_instance == nullptr) _instance = new (std::nothrow) LevelListPool();
    return _instance;
}

void LevelListPool::destroyInstance() {
    delete _instance;
    _instance = nullptr;
}

bool LevelListPool::createJasonUnitCSV(const std::vector<std::string>& row, rapidjson::Value& object,
                            rapidjson::Document::AllocatorType& allocator) {
    return CsvRows::levelList(row, object, allocator);
}
