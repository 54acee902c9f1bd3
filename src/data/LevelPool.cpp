#include "data/LevelPool.h"

#include <new>

#include "data/CsvRows.h"

LevelPool* LevelPool::_instance = nullptr;

LevelPool::LevelPool() { preloadStaticData(kPoolName); }

LevelPool* LevelPool::getInstance() {
    if (_instance == nullptr) _instance = new (std::nothrow) LevelPool();
    return _instance;
}

void LevelPool::destroyInstance() {
    delete _instance;
    _instance = nullptr;
}

bool LevelPool::createJasonUnitCSV(const std::vector<std::string>& row, rapidjson::Value& object,
                            rapidjson::Document::AllocatorType& allocator) {
    return CsvRows::level(row, object, allocator);
}
