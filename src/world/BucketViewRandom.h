#pragma once

#include "world/BucketView.h"

// Spins one turn a second for a random time of 0 to 2 s after the catch, then shoots at the next even
// step. Touches are ignored; no countdown; it does not follow the record's rotation.
class BucketViewRandom : public BucketView {
public:
    static constexpr float kSpinSpeed = 16.0f;

    BucketViewRandom();
    void setResource(ResourceBucket* resource) override;
    bool init(ResourceBucket* resource) override;
    void onBallCatched(brisk::TouchListener* listener, GamePlayView* view) override;

    void rotateShootStep(float dt);

    float getSpinTime() const { return spinTime_; }

private:
    float spinElapsed_ = 0.0f;
    float spinTime_ = 0.0f;
};
