#pragma once

#include <vector>

#include "engine/base/Counted.h"
#include "engine/input/TouchListener.h"
#include "engine/math/Vec2.h"
#include "engine/scene/Node.h"
#include "menu/ChestReward.h"

namespace brisk {
class ColorLayer;
class Sprite;
}  // namespace brisk
class AudioEffect;
class ItemButtonLight;
class ItemButtonLightScale;

// The overlay in which a chest touched by the ball is opened: the chest flies to the middle of the screen
// over a black backdrop, lands and wobbles while stars twinkle; opening grants its reward (two shields),
// records it as opened today and saves before any of the opening plays; closing leaves without a reward.
// Either way play resumes.
class ChestLayer : public brisk::Node {
public:
    static ChestLayer* create();
    ChestLayer();
    ~ChestLayer() override;
    bool init() override;
    void onExit() override;

    void setChestID(int id) { _chestId = id; }
    void setChsetPoint(const brisk::Vec2& point);
    int getRewardNumber(int itemType);
    void getChestReward();
    void openChest();
    void AdsEnd();
    void showAdsReward();
    void closeChest();
    void updateAdsState(float dt);

    int chestId() const { return _chestId; }
    brisk::Node* chestGroup() const { return _group; }
    brisk::Sprite* chest() const { return _chest; }
    bool hasLanded() const { return _landed; }
    const std::vector<brisk::Sprite*>& stars() const { return _stars; }
    ItemButtonLight* closeButton() const { return _closeButton; }
    ItemButtonLightScale* openButton() const { return _openButton; }
    const std::vector<ChestReward>& rewards() const { return _rewards; }
    brisk::ColorLayer* backdrop() const { return _backdrop; }

private:
    void readyStep();

    int _chestId = -1;
    brisk::Node* _group = nullptr;
    brisk::Sprite* _chest = nullptr;
    bool _landed = false;
    AudioEffect* _landSound = nullptr;   // retained
    AudioEffect* _shakeSound = nullptr;  // retained
    AudioEffect* _boomSound = nullptr;   // retained
    std::vector<brisk::Sprite*> _stars;
    ItemButtonLight* _closeButton = nullptr;
    ItemButtonLightScale* _openButton = nullptr;
    std::vector<ChestReward> _rewards;
    brisk::Retained<brisk::TouchListener> _listener;
    brisk::ColorLayer* _backdrop = nullptr;
};
