#include "data/LevelPool.h"

#include <new>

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
