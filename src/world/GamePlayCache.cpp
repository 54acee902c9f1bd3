#include "world/GamePlayCache.h"

ServiceInstance<GamePlayCache, AtExit::Destroy> GamePlayCache::_instance;

GamePlayCache* GamePlayCache::getInstance() {
    return _instance.get([] { return new GamePlayCache(); });
}

void GamePlayCache::destroyInstance() { _instance.destroy(); }
