/*
 * Makes the ball skin pool on first use and loads it in the constructor, before any caller sees
 * it.
 */
#include "data/BallSkinPool.h"

#include <new>

#include "data/CsvRows.h"

ServiceInstance<BallSkinPool> BallSkinPool::_instance;

// The base is complete here, so the virtual createUnit already makes InfoBallSkin records.
BallSkinPool::BallSkinPool() { preloadStaticData(kPoolName); }

BallSkinPool* BallSkinPool::getInstance() {
    return _instance.get([] { return new (std::nothrow) BallSkinPool(); });
}

void BallSkinPool::destroyInstance() { _instance.destroy(); }

bool BallSkinPool::createJasonUnitCSV(const std::vector<std::string>& row, rapidjson::Value& object,
                                      rapidjson::Document::AllocatorType& allocator) {
    return CsvRows::ballSkin(row, object, allocator);
}
