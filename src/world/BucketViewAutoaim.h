#pragma once

#include "world/BucketView.h"

// Runs its path forward after the catch, turns (16 steps a second, the shorter way) to its aim (the
// record's "otherValue"), shoots, then turns back and runs its path back to the start. A catch while it
// returns goes forward again from where it stands. Touches are ignored; no countdown; the path does not
// run with the clock.
class BucketViewAutoaim : public BucketView {
public:
    static constexpr float kShotDelay = 0.16f;
    static constexpr float kReleaseDelay = 0.24f;
    static constexpr float kTurnSpeed = 16.0f;

    BucketViewAutoaim();
    void setResource(ResourceBucket* resource) override;
    bool init(ResourceBucket* resource) override;
    void onBallCatched(brisk::TouchListener* listener, GamePlayView* view) override;

    void motionAimStep(float dt);
    void aimStep(float dt);
    void delayShoot(float dt);
    void delayRelease(float dt);
    void releaseStep(float dt);
    void motionReleaseStep(float dt);

    int getAim() const { return aim_; }
    float getTurnTime() const { return turnTime_; }
    float getTurnSpeed() const { return autoSpeed_; }
    float getTurnOrigin() const { return autoOrigin_; }
    float getPathPosition() const { return pathPosition_; }

private:
    int aim_ = 0;
    float turnTime_ = 0.0f;
    float turnElapsed_ = 0.0f;
    float pathPosition_ = 0.0f;
};
