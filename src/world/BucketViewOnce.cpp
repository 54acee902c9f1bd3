/*
 * Plays the break on the bucket's parent, so it does not go away with the bucket, then has the
 * holding view remove the bucket.
 */
#include "world/BucketViewOnce.h"

#include "Animate/FrameAnimation.h"
#include "world/GamePlayView.h"

bool BucketViewOnce::init(ResourceBucket* resource) { return BucketView::init(resource); }

void BucketViewOnce::onBallShooted() {
    if (holdingView_ == nullptr) return;
    GamePlayCache* cache = GamePlayCache::getInstance();
    GamePlayCache::play(cache->soundBucketBoom);
    if (parent() != nullptr && cache->animBucketBoom) {
        if (FrameAnimation* boom = FrameAnimation::create(cache->animBucketBoom.get())) {
            parent()->addChild(boom);
            boom->playAnimationOnce(0.0f);
            boom->setPosition(position());
            boom->setRotation(static_cast<float>(shootDirection_) * 45.0f);
        }
    }
    // Comes last: the lines above still read the bucket's parent, position and direction.
    holdingView_->removeBucket(this);
}
