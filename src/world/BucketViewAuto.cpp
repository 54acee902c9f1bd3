/*
 * Hands the delayed shot to the gameplay view when a ball is caught, so without a view no shot is
 * scheduled; setup is the plain bucket's.
 */
#include "world/BucketViewAuto.h"

#include "world/GamePlayView.h"

BucketViewAuto::BucketViewAuto() { timerAllowed_ = false; }

void BucketViewAuto::setResource(ResourceBucket* resource) { BucketView::setResource(resource); }

bool BucketViewAuto::init(ResourceBucket* resource) { return BucketView::init(resource); }

void BucketViewAuto::onBallCatched(brisk::TouchListener* listener, GamePlayView* view) {
    ignoreTouches(listener);
    if (view != nullptr) view->scheduleOnce(&GamePlayView::shootDelay, kShotDelay);
}
