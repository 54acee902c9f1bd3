#include "data/LevelSPool.h"

#include <new>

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
