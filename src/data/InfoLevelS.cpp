/*
 * Extends the level record with two integers and marks it as a skin level, whichever constructor
 * runs.
 */
#include "data/InfoLevelS.h"

#include "data/JsonMembers.h"

InfoLevelS::InfoLevelS(const rapidjson::Value& record) : InfoLevel(record) {
    kind = kSkin;
    JsonMembers::readInt(record, "skin", skin);
    JsonMembers::readInt(record, "needClear", needClear);
}

InfoLevelS::InfoLevelS(const std::string& name) : InfoLevel(name) { kind = kSkin; }
