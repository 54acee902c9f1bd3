/*
 * Supplies the shop table's singleton: the first request builds the pool, whose constructor loads
 * the rows, and each CSV row is turned into a JSON record by CsvRows.
 */
#include "data/ShopPool.h"

#include <new>

#include "data/CsvRows.h"

ServiceInstance<ShopPool> ShopPool::_instance;

ShopPool::ShopPool() { preloadStaticData(kPoolName); }

ShopPool* ShopPool::getInstance() {
    return _instance.get([] { return new (std::nothrow) ShopPool(); });
}

void ShopPool::destroyInstance() { _instance.destroy(); }

bool ShopPool::createJasonUnitCSV(const std::vector<std::string>& row, rapidjson::Value& object,
                            rapidjson::Document::AllocatorType& allocator) {
    return CsvRows::shop(row, object, allocator);
}
