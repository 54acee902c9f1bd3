#include "world/GamePlayCache.h"

GamePlayCache* GamePlayCache::getInstance() {
    static GamePlayCache instance;
    return &instance;
}
