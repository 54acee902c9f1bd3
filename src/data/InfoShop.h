#pragma once

#include <string>

#include "data/DataUnit.h"
#include "data/SafeInt.h"

// One row of the item shop, from the "InfoShop" pool. A row of type 1 gives `itemNumber` items of
// `itemType` for a rewarded video. A row without an integer "type" or "itemType" is of type 0 and item
// kind 0 (a ball), so a damaged row never grants a made-up kind.
class InfoShop : public DataUnit {
public:
    enum ItemType : int { kBall = 0, kHeart = 1, kShield = 2, kKey = 5 };
    static constexpr int kRewardedVideoRow = 1;

    explicit InfoShop(const rapidjson::Value& record);
    ~InfoShop() override = default;

    int type = 0;
    std::string title;
    std::string text;
    std::string icon;                // "ui/home/shop/<icon>.png"
    ItemType itemType = kBall;
    SafeInt itemNumber;
};
