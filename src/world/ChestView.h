#pragma once

#include "engine/render/Sprite.h"
#include "world/SensorView.h"

class ResourceChest;

// A chest: a sensor with a turning light behind it, standing still or following its path. When the ball
// touches it, it vanishes, the running gameplay scene pauses and opens the chest overlay with the chest's
// id, starting from where the chest was seen. Without a running gameplay scene it only vanishes.
class ChestView : public MovingSensorView<brisk::Sprite> {
public:
    static constexpr float kBodyRadius = 56.0f;
    static constexpr const char* kFrameName = "ui/chest/chest_bg_1.png";
    static constexpr const char* kSound = "chest_collision";

    static ChestView* create(ResourceChest* chest);
    ChestView();
    using brisk::Sprite::init;
    virtual bool init(ResourceChest* chest);

    void onBodyContack(PhysicsLinkValue* other) override;

    void boomDelay(float dt);

    int getChestId() const { return _chestId; }

private:
    int _chestId = -1;
};
