#pragma once

#include "world/BucketView.h"

class FrameAnimation;

// The goal: it catches the ball, tells the scene the level is finished, holds and shakes it for 2.6 s
// with the victory music, then fires the final shot straight up. The camera follows it from 240 points
// below its target at the fast rate. No rotation, path, countdown or touch shot.
class BucketViewGold : public BucketView {
public:
    static constexpr float kHoldTime = 2.6f;
    static constexpr int kShake = 6;
    static constexpr const char* kVictoryMusic = "victory";

    BucketViewGold();
    ~BucketViewGold() override;
    bool init(ResourceBucket* resource) override;
    void setResource(ResourceBucket* resource) override;
    void updateBucketRotation(float value) override;
    void setBucketRotation(int step) override;
    void setCameraConfirm(brisk::Vec2& target, float& factor) override;
    void onBallCatched(brisk::TouchListener* listener, GamePlayView* view) override;

    void holdingShake(float dt);

    const brisk::Vec2& getRestPosition() const { return restPosition_; }
    FrameAnimation* getPrepareAnimation() const { return prepare_; }

private:
    FrameAnimation* prepare_ = nullptr;  // a child while it holds the ball
    float holdLeft_ = 0.0f;
    brisk::Vec2 restPosition_;
};
