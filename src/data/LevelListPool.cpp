#include "data/LevelListPool.h"

#include <new>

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
