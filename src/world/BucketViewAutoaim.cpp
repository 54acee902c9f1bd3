/*
 * Drives the catch, aim, shoot and return cycle as a chain of scheduled steps in which one starts
 * the next. Forward it is motionAimStep (only with a path), aimStep, delayShoot; back it is
 * delayRelease, releaseStep, motionReleaseStep. Both halves share pathPosition_ and turnElapsed_,
 * counted up on the way out and down on the way back, which is what lets a new catch resume from
 * the current place.
 */
#include "world/BucketViewAutoaim.h"

#include <cmath>

#include "level/ResourceBucket.h"
#include "world/GamePlayView.h"

BucketViewAutoaim::BucketViewAutoaim() {
    motionAllowed_ = false;
    timerAllowed_ = false;
}

bool BucketViewAutoaim::init(ResourceBucket* resource) { return BucketView::init(resource); }

void BucketViewAutoaim::setResource(ResourceBucket* resource) {
    BucketView::setResource(resource);
    if (resource == nullptr) return;
    // The turn runs from the record's rotation to the aim the shorter way (exactly half a turn: backwards).
    const int origin = ((resource->rotation % 16) + 16) % 16;
    aim_ = ((resource->otherValue % 16) + 16) % 16;
    // Rotation 14 and aim 2 give -12, wrapped to 4: forwards for 0.25 s. Rotation 2 and aim 14
    // give 12: backwards over 4 steps, also 0.25 s.
    int d = aim_ - origin;
    if (d < 0) d += 16;
    autoOrigin_ = static_cast<float>(origin);
    if (d < 8) {
        autoSpeed_ = kTurnSpeed;
        turnTime_ = static_cast<float>(d) / 16.0f;
    } else {
        autoSpeed_ = -kTurnSpeed;
        turnTime_ = static_cast<float>(16 - d) / 16.0f;
    }
}

void BucketViewAutoaim::onBallCatched(brisk::TouchListener* listener, GamePlayView*) {
    ignoreTouches(listener);
    // Whatever is left of the return is cancelled first, or it would count the shared positions
    // down while the forward steps count them up.
    unschedule(&BucketViewAutoaim::motionReleaseStep);
    unschedule(&BucketViewAutoaim::releaseStep);
    unschedule(&BucketViewAutoaim::delayShoot);
    unschedule(&BucketViewAutoaim::delayRelease);
    if (!motions_.empty()) {
        schedule(&BucketViewAutoaim::motionAimStep);
    } else {
        schedule(&BucketViewAutoaim::aimStep);
    }
}

void BucketViewAutoaim::motionAimStep(float dt) {
    pathPosition_ += dt;
    if (pathPosition_ > motions_.total()) {
        pathPosition_ = motions_.total();
        motionStepOnce(pathPosition_);
        unschedule(&BucketViewAutoaim::motionAimStep);
        schedule(&BucketViewAutoaim::aimStep);
        return;
    }
    motionStepOnce(pathPosition_);
}

void BucketViewAutoaim::aimStep(float dt) {
    turnElapsed_ += dt;
    if (turnElapsed_ > turnTime_) {
        // Keeps the bucket alive through the shot, since its own scheduler calls still follow.
        brisk::Retained<BucketViewAutoaim> self(this);
        // The time has run past turnTime_ here, so the aim itself is set instead of an overshot
        // value.
        updateBucketRotation(static_cast<float>(aim_));
        if (holdingView_ != nullptr) holdingView_->tryShootBall();
        unschedule(&BucketViewAutoaim::aimStep);
        scheduleOnce(&BucketViewAutoaim::delayShoot, kShotDelay);
        return;
    }
    updateBucketRotation(autoOrigin_ + autoSpeed_ * turnElapsed_);
}

void BucketViewAutoaim::delayShoot(float) {
    brisk::Retained<BucketViewAutoaim> self(this);
    if (holdingView_ != nullptr) holdingView_->tryShootBall();  // a ball caught again meanwhile goes too
    scheduleOnce(&BucketViewAutoaim::delayRelease, kReleaseDelay);
}

void BucketViewAutoaim::delayRelease(float) { schedule(&BucketViewAutoaim::releaseStep); }

void BucketViewAutoaim::releaseStep(float dt) {
    turnElapsed_ -= dt;
    if (turnElapsed_ < 0.0f) {
        turnElapsed_ = 0.0f;
        updateBucketRotation(autoOrigin_);
        unschedule(&BucketViewAutoaim::releaseStep);
        if (!motions_.empty()) schedule(&BucketViewAutoaim::motionReleaseStep);
        return;
    }
    // Same formula as in aimStep with the time running down, so the turn is retraced.
    updateBucketRotation(autoOrigin_ + autoSpeed_ * turnElapsed_);
}

void BucketViewAutoaim::motionReleaseStep(float dt) {
    pathPosition_ -= dt;
    if (pathPosition_ < 0.0f) {
        pathPosition_ = 0.0f;
        motionStepOnce(0.0f);
        unschedule(&BucketViewAutoaim::motionReleaseStep);
        return;
    }
    motionStepOnce(pathPosition_);
}
