#pragma once

#include "data/InfoLevel.h"

// A skin level from the "InfoLevelS" pool: clearing it gives the ball skin `skin`; it opens once the
// number of open normal levels reaches `needClear`.
class InfoLevelS : public InfoLevel {
public:
    explicit InfoLevelS(const rapidjson::Value& record);
    explicit InfoLevelS(const std::string& name);
    ~InfoLevelS() override = default;

    int skin = 0;
    int needClear = 0;
};
