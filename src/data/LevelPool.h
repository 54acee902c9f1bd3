#pragma once

#include "data/DataPool.h"
#include "data/InfoLevel.h"

// The "InfoLevel" pool: normal levels. Created and loaded on the first getInstance(); lives to the end of the
// process.
class LevelPool : public DataPool<InfoLevel> {
public:
    static constexpr const char* kPoolName = "InfoLevel";

    // Null only when memory runs out (a later call tries again).
    static LevelPool* getInstance();
    static void destroyInstance();

private:
    LevelPool();
    static LevelPool* _instance;
};
