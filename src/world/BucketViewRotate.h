#pragma once

#include "world/BucketView.h"

namespace brisk {
class Event;
class Touch;
}

// Turns while the player holds a touch (the record's "otherValue" steps a second, 8 when 0) and shoots
// when the touch ends. It does not follow the record's auto-rotation or path rotation; its countdown
// runs. Every change of rotation step plays the turning sound.
class BucketViewRotate : public BucketView {
public:
    static constexpr float kDefaultSpeed = 8.0f;

    BucketViewRotate();
    void setResource(ResourceBucket* resource) override;
    bool init(ResourceBucket* resource) override;
    void setBucketRotation(int step) override;
    void onBallCatched(brisk::TouchListener* listener, GamePlayView* view) override;
    void onBallShooted() override;

    void rotateShootStep(float dt);
    bool onTouchBegan(brisk::Touch* touch, brisk::Event* event);
    void onTouchEnded(brisk::Touch* touch, brisk::Event* event);

    float getTurnSpeed() const { return autoSpeed_; }
    float getRotationValue() const { return rotationValue_; }
};
