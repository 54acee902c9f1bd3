#pragma once

#include <string>

#include "data/DataUnit.h"
#include "data/SafeInt.h"
#include "engine/math/Color.h"

// One level's static record from the "InfoLevel" pool: the level file it loads, its texts, cover,
// music, leaderboard, first-clear rewards and unlock rule.
class InfoLevel : public DataUnit {
public:
    enum Kind { kNormal = 0, kSkin = 1 };

    explicit InfoLevel(const rapidjson::Value& record);
    // Reads nothing: name and title are `name`, everything else at its default.
    explicit InfoLevel(const std::string& name);
    ~InfoLevel() override = default;

    int kind = kNormal;              // set by the class, never read from the file
    std::string name;                // stem of the level file
    std::string title;               // text key of the title
    std::string cover;               // "Texture/face/<cover>.pvr.ccz"
    std::string music;
    std::string leaderboard_android;
    brisk::Rgb8 color = brisk::Rgb8::black();
    SafeInt reward0;                 // balls on the first clear
    SafeInt reward1;                 // shields
    SafeInt reward2;                 // keys
    bool unlock = false;             // open from the start
    SafeInt needKey;
};
