#pragma once

#include "core/ServiceInstance.h"
#include "data/DataPool.h"
#include "data/InfoShop.h"

// The "InfoShop" pool: the item shop's rows. Created and loaded on the first getInstance(); lives to the end of the
// process.
class ShopPool : public DataPool<InfoShop> {
public:
    static constexpr const char* kPoolName = "InfoShop";

    // Null only when memory runs out (a later call tries again).
    static ShopPool* getInstance();
    static void destroyInstance();

    // One CSV row as the record object of this pool's file (CsvRows).
    bool createJasonUnitCSV(const std::vector<std::string>& row, rapidjson::Value& object,
                            rapidjson::Document::AllocatorType& allocator) override;

private:
    ShopPool();
    template <typename, AtExit>
    friend class ServiceInstance;
    static ServiceInstance<ShopPool> _instance;
};
