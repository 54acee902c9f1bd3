/*
 * Turns the bucket for as long as a touch is held and shoots when that touch ends or is cancelled.
 * Catching the ball installs the touch callbacks, a touch start schedules the step that advances
 * the rotation value, and onBallShooted takes the step off again.
 */
#include "world/BucketViewRotate.h"

#include "engine/input/TouchListener.h"
#include "level/ResourceBucket.h"
#include "world/GamePlayView.h"

BucketViewRotate::BucketViewRotate() { rotationAllowed_ = false; }

bool BucketViewRotate::init(ResourceBucket* resource) { return BucketView::init(resource); }

void BucketViewRotate::setResource(ResourceBucket* resource) {
    BucketView::setResource(resource);
    if (resource == nullptr) return;
    // Zero alone falls back to the default. A negative value is kept and lowers the rotation
    // value: -4 held for half a second gives -2.
    autoSpeed_ = resource->otherValue != 0 ? static_cast<float>(resource->otherValue) : kDefaultSpeed;
}

void BucketViewRotate::setBucketRotation(int step) {
    BucketView::setBucketRotation(step);
    GamePlayCache::play(GamePlayCache::getInstance()->soundBucketRotate);
}

void BucketViewRotate::onBallCatched(brisk::TouchListener* listener, GamePlayView*) {
    if (listener == nullptr) return;
    // The listener outlives any one holder: it keeps this bucket until the next holder replaces it.
    brisk::Retained<BucketViewRotate> self(this);
    listener->onBegan = [self](brisk::Touch* touch, brisk::Event* event) { return self->onTouchBegan(touch, event); };
    listener->onMoved = [](brisk::Touch*, brisk::Event*) {};
    listener->onEnded = [self](brisk::Touch* touch, brisk::Event* event) { self->onTouchEnded(touch, event); };
    listener->onCancelled = [self](brisk::Touch* touch, brisk::Event* event) { self->onTouchEnded(touch, event); };
}

bool BucketViewRotate::onTouchBegan(brisk::Touch*, brisk::Event*) {
    // Removed first so that a second touch before the shot restarts the step and does not add to
    // it.
    unschedule(&BucketViewRotate::rotateShootStep);
    schedule(&BucketViewRotate::rotateShootStep);
    return true;
}

void BucketViewRotate::rotateShootStep(float dt) { updateBucketRotation(rotationValue_ + autoSpeed_ * dt); }

void BucketViewRotate::onTouchEnded(brisk::Touch*, brisk::Event*) {
    // The callbacks stay on the listener after the ball has gone, so a touch may end with no view
    // held.
    if (holdingView_ == nullptr) return;
    // Keeps this bucket alive until tryShootBall returns, even if the shot drops the other
    // references.
    brisk::Retained<BucketViewRotate> self(this);
    holdingView_->tryShootBall();
}

void BucketViewRotate::onBallShooted() { unschedule(&BucketViewRotate::rotateShootStep); }
