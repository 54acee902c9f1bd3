#pragma once

#include <cstdint>
#include <string>

#include "data/DataUnit.h"

// One ball skin of the "InfoBallSkin" pool: the tag that names its pictures, animations and display-name
// text, the number of death-burst frames, and its unlock thresholds.
class InfoBallSkin : public DataUnit {
public:
    // The skin of a new player; the pool must hold it.
    static constexpr int kDefaultSkin = 5000;
    // Skins of this type come only from winning their skin level.
    static constexpr int kSkinLevelType = 1;

    explicit InfoBallSkin(const rapidjson::Value& record);
    ~InfoBallSkin() override = default;

    std::string getFrameNameIcon() const;   // "ball/icon/<tag>.png"
    std::string getAnimNameFly() const;     // "ball/<tag>/fly"
    std::string getAnimNameFinish() const;  // "ball/<tag>/finish"
    std::string getAnimNameBoom() const;    // "ball/<tag>/boom"
    std::string getSkinNameTag() const;     // "skin_name_<tag>"
    // "ballboom/<tag>/<index>.png"
    std::string getFrameNameBoom(int index) const;

    // Unlocked by full collections (at least full_collection levels fully collected) or, when
    // ads_collection is above 0, by that many rewarded videos counted for this skin. Asks both save
    // documents.
    bool isUnlocked() const;
    // Points the gameplay cache's skin entries at this skin's animations and burst frames.
    void loadSkinCache() const;

    std::string tag;
    std::int32_t framesDead = 1;
    std::int32_t type = 0;
    std::int32_t full_collection = 0;
    std::int32_t ads_collection = 0;
};
