/*
 * Lifts the bucket with the ball to a top height, has the view shoot there, waits, and sinks back
 * to the record's height. The climb, the wait and the descent take turns using legElapsed_, so it
 * is reset at each change of phase and no two phases may run together. onBallShooted ends the
 * climb, whether the shot came at the top or earlier.
 */
#include "world/BucketViewRocket.h"

#include "Animate/FrameAnimation.h"
#include "level/ResourceBucket.h"
#include "world/GamePlayView.h"

BucketViewRocket::BucketViewRocket() {
    rotationAllowed_ = false;
    motionAllowed_ = false;
}

bool BucketViewRocket::init(ResourceBucket* resource) {
    if (!BucketView::init(resource)) return false;
    GamePlayCache* cache = GamePlayCache::getInstance();
    if (cache->animBucketRocket) exhaust_ = FrameAnimation::create(cache->animBucketRocket.get());
    if (exhaust_ != nullptr) {
        exhaust_->playAnimationLoop(0.0f);
        exhaust_->setPosition(0.0f, -180.0f);
        exhaust_->setVisible(false);
        addChild(exhaust_, 5);
    }
    return true;
}

void BucketViewRocket::setResource(ResourceBucket* resource) {
    BucketView::setResource(resource);
    if (resource == nullptr) return;
    // A record at y 300 with an otherValue of 500 travels between 300 and 800.
    bottom_ = resource->position.y;
    top_ = bottom_ + static_cast<float>(resource->otherValue);
}

void BucketViewRocket::updateBucketRotation(float) { BucketView::updateBucketRotation(0.0f); }

float BucketViewRocket::legDistance(float elapsed) {
    if (elapsed <= kBoostTime) return 0.5f * kAcceleration * elapsed * elapsed;
    // At kBoostTime both branches give the same distance, so the position does not jump where the
    // acceleration ends.
    return 0.5f * kAcceleration * kBoostTime * kBoostTime + (elapsed - kBoostTime) * kCruiseSpeed;
}

void BucketViewRocket::onBallCatched(brisk::TouchListener* listener, GamePlayView* view) {
    // Taken from the present height, so a catch on the way down climbs from there.
    legStart_ = position().y;
    legElapsed_ = 0.0f;
    BucketView::onBallCatched(listener, view);
    unschedule(&BucketViewRocket::rocketDownDelay);
    unschedule(&BucketViewRocket::rocketDownStep);
    schedule(&BucketViewRocket::rocketUpStep);
    if (exhaust_ != nullptr) exhaust_->setVisible(true);
}

void BucketViewRocket::rocketUpStep(float dt) {
    legElapsed_ += dt;
    const float y = legStart_ + legDistance(legElapsed_);
    if (y > top_) {
        setPositionY(top_);
        brisk::Retained<BucketViewRocket> self(this);
        // The climb step stays scheduled until onBallShooted removes it, so without a shot it
        // tries again on the next tick.
        if (holdingView_ != nullptr) holdingView_->tryShootBall();
        return;
    }
    setPositionY(y);
}

void BucketViewRocket::onBallShooted() {
    legElapsed_ = 0.0f;
    unschedule(&BucketViewRocket::rocketDownDelay);
    unschedule(&BucketViewRocket::rocketUpStep);
    schedule(&BucketViewRocket::rocketDownDelay);
    if (exhaust_ != nullptr) exhaust_->setVisible(false);
}

void BucketViewRocket::rocketDownDelay(float dt) {
    if (legElapsed_ + dt > kWaitTime) {
        legStart_ = position().y;
        legElapsed_ = 0.0f;
        unschedule(&BucketViewRocket::rocketDownDelay);
        schedule(&BucketViewRocket::rocketDownStep);
        return;
    }
    legElapsed_ += dt;
}

void BucketViewRocket::rocketDownStep(float dt) {
    legElapsed_ += dt;
    const float y = legStart_ - legDistance(legElapsed_);
    if (y < bottom_) {
        setPositionY(bottom_);
        unschedule(&BucketViewRocket::rocketDownStep);
        return;
    }
    setPositionY(y);
}
