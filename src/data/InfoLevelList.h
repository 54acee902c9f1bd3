#pragma once

#include <string>

#include "data/DataUnit.h"
#include "data/InfoLevel.h"

// One entry of the level list the menus show, from the "InfoLevelList" pool. It names a normal level
// (type 0, LevelPool) or a skin level (type 1, LevelSPool) and holds that record retained. An entry
// whose level cannot be found has a null `level`; callers must test it.
class InfoLevelList : public DataUnit {
public:
    enum Type { kNormalLevel = 0, kSkinLevel = 1 };

    explicit InfoLevelList(const rapidjson::Value& record);
    // Reads nothing and looks nothing up.
    explicit InfoLevelList(const std::string& name);
    ~InfoLevelList() override;

    int type = kNormalLevel;
    int levelId = -1;
    InfoLevel* level = nullptr;
};
