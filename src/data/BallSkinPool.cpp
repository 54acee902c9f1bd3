#include "data/BallSkinPool.h"

#include <new>

BallSkinPool* BallSkinPool::_instance = nullptr;

BallSkinPool::BallSkinPool() { preloadStaticData(kPoolName); }

BallSkinPool* BallSkinPool::getInstance() {
    if (_instance == nullptr) _instance = new (std::nothrow) BallSkinPool();
    return _instance;
}

void BallSkinPool::destroyInstance() {
    delete _instance;
    _instance = nullptr;
}
