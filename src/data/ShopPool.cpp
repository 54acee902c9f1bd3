#include "data/ShopPool.h"

#include <new>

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
