/*
 * Fills a level record from JSON, where a text, colour or flag that is missing or of the wrong
 * type keeps its default from the class.
 */
#include "data/InfoLevel.h"

#include "data/JsonMembers.h"

InfoLevel::InfoLevel(const rapidjson::Value& record) : DataUnit(record) {
    JsonMembers::readText(record, "name", name);
    JsonMembers::readText(record, "title", title);
    JsonMembers::readText(record, "music", music);
    JsonMembers::readText(record, "leaderboard_android", leaderboard_android);
    JsonMembers::readText(record, "cover", cover);
    JsonMembers::readColor(record, "color", color);
    reward0.readJson(record, "reward0");
    reward1.readJson(record, "reward1");
    reward2.readJson(record, "reward2");
    JsonMembers::readFlag(record, "unlock", unlock);
    needKey.readJson(record, "needKey");
}

// The base class is default-constructed here, since there is no record to hand it.
InfoLevel::InfoLevel(const std::string& levelName) : name(levelName), title(levelName) {}
