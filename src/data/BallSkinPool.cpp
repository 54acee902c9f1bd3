#include "data/BallSkinPool.h"

#include <new>

#include "data/CsvRows.h"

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

bool BallSkinPool::createJasonUnitCSV(const std::vector<std::string>& row, rapidjson::Value& object,
                                      rapidjson::Document::AllocatorType& allocator) {
    return CsvRows::ballSkin(row, object, allocator);
}
