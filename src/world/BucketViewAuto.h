#pragma once

#include "world/BucketView.h"

// Shoots by itself 0.16 s after the catch (the delayed shot belongs to the gameplay view); touches are
// ignored while it holds the ball. Its path and rotation run as a plain bucket's; no countdown.
class BucketViewAuto : public BucketView {
public:
    static constexpr float kShotDelay = 0.16f;

    BucketViewAuto();
    void setResource(ResourceBucket* resource) override;
    bool init(ResourceBucket* resource) override;
    void onBallCatched(brisk::TouchListener* listener, GamePlayView* view) override;
};
