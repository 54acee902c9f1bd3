#pragma once

#include "ui/CopySprite.h"
#include "world/SensorView.h"

class ResourceFood;

// A food item: a sensor the ball flies through, drawn as a copy of the one shared looping food
// animation, standing still or following its path. The first ball contact counts one collected item,
// plays the food's burst and sends a copy flying to the HUD's collection icon; the food is then gone.
class FoodView : public MovingSensorView<CopySprite> {
public:
    static constexpr float kBodyRadius = 56.0f;
    static constexpr float kFlySecondsPerPoint = 0.000625f;  // 1600 points per second

    static FoodView* create(ResourceFood* food);
    FoodView();
    virtual bool init(ResourceFood* food);

    void onBodyContack(PhysicsLinkValue* other) override;

    void boomDelay(float dt);
};
