#include "data/LevelSPool.h"

#include <new>

#include "data/CsvRows.h"

LevelSPool* LevelSPool::_instance = nullptr;

LevelSPool::LevelSPool() { preloadStaticData(kPoolName); }

LevelSPool* LevelSPool::getInstance() {
    if (_instance == nullptr) _instance = new (std::nothrow) LevelSPool();
    return _instance;
}

void LevelSPool::destroyInstance() {
    delete _instance;
    _instance = nullptr;
}

bool LevelSPool::createJasonUnitCSV(const std::vector<std::string>& row, rapidjson::Value& object,
                            rapidjson::Document::AllocatorType& allocator) {
    return CsvRows::levelS(row, object, allocator);
}
