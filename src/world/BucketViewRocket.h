#pragma once

#include "world/BucketView.h"

class FrameAnimation;

// Flies up with the ball (1024 points/s² for 0.5 s, then 512 points/s) to the record's "otherValue"
// points above its place and shoots straight up there, unless a touch or its countdown shot first; it
// waits 0.4 s and comes back down the same way. It always aims straight up.
class BucketViewRocket : public BucketView {
public:
    static constexpr float kAcceleration = 1024.0f;
    static constexpr float kBoostTime = 0.5f;
    static constexpr float kCruiseSpeed = 512.0f;
    static constexpr float kWaitTime = 0.4f;

    BucketViewRocket();
    bool init(ResourceBucket* resource) override;
    void setResource(ResourceBucket* resource) override;
    void updateBucketRotation(float value) override;
    void onBallCatched(brisk::TouchListener* listener, GamePlayView* view) override;
    void onBallShooted() override;

    void rocketUpStep(float dt);
    void rocketDownDelay(float dt);
    void rocketDownStep(float dt);

    float getBottom() const { return bottom_; }
    float getTop() const { return top_; }
    FrameAnimation* getExhaust() const { return exhaust_; }

private:
    // Distance travelled after `elapsed` seconds of a leg.
    static float legDistance(float elapsed);

    float bottom_ = 0.0f;
    float top_ = 0.0f;
    float legStart_ = 0.0f;
    float legElapsed_ = 0.0f;
    FrameAnimation* exhaust_ = nullptr;  // a child
};
