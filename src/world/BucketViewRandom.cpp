/*
 * Turns the bucket by frame time after a catch and fires once a randomly drawn time has passed and
 * the step is even.
 */
#include "world/BucketViewRandom.h"

#include "engine/base/Random.h"
#include "world/GamePlayView.h"

BucketViewRandom::BucketViewRandom() {
    rotationAllowed_ = false;
    timerAllowed_ = false;
}

void BucketViewRandom::setResource(ResourceBucket* resource) { BucketView::setResource(resource); }

bool BucketViewRandom::init(ResourceBucket* resource) { return BucketView::init(resource); }

void BucketViewRandom::onBallCatched(brisk::TouchListener* listener, GamePlayView*) {
    ignoreTouches(listener);
    spinElapsed_ = 0.0f;
    // Drawn in thousandths: 250 gives 0.5 s, 1000 the full 2 s.
    spinTime_ = 2.0f * static_cast<float>(brisk::Random::integer(0, 1000)) * 0.001f;
    unschedule(&BucketViewRandom::rotateShootStep);
    schedule(&BucketViewRandom::rotateShootStep);
}

void BucketViewRandom::rotateShootStep(float dt) {
    updateBucketRotation(rotationValue_ + kSpinSpeed * dt);
    spinElapsed_ += dt;
    // An odd step has no direction of its own: spin on to the next even one.
    if (spinElapsed_ > spinTime_ && rotationStep_ % 2 == 0) {
        // If the time ends on step 5, the spin goes on to 6, which at 16 steps a second takes
        // about 1/16 s at most.
        brisk::Retained<BucketViewRandom> self(this);
        if (holdingView_ != nullptr) holdingView_->tryShootBall();
        unschedule(&BucketViewRandom::rotateShootStep);
    }
}
