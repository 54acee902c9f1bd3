#pragma once

#include "data/DataPool.h"
#include "data/InfoLevelS.h"

// The "InfoLevelS" pool: skin levels. Created and loaded on the first getInstance(); lives to the end of the
// process.
class LevelSPool : public DataPool<InfoLevelS> {
public:
    static constexpr const char* kPoolName = "InfoLevelS";

    // Null only when memory runs out (a later call tries again).
    static LevelSPool* getInstance();
    static void destroyInstance();

private:
    LevelSPool();
    static LevelSPool* _instance;
};
