#include "data/ShopPool.h"

#include <new>

#include "data/CsvRows.h"

ShopPool* ShopPool::_instance = nullptr;

ShopPool::ShopPool() { preloadStaticData(kPoolName); }

ShopPool* ShopPool::getInstance() {
    if (_instance == nullptr) _instance = new (std::nothrow) ShopPool();
    return _instance;
}

void ShopPool::destroyInstance() {
    delete _instance;
    _instance = nullptr;
}

bool ShopPool::createJasonUnitCSV(const std::vector<std::string>& row, rapidjson::Value& object,
                            rapidjson::Document::AllocatorType& allocator) {
    return CsvRows::shop(row, object, allocator);
}
