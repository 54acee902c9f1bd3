/*
 * Runs the end of the level: a catch announces the finish and starts a timed shake, and when the
 * time is up the final shot is fired and the looping animation gives way to one that plays once.
 * It builds its own sprites and takes its record only in init, and its rotation overrides pin the
 * step and direction to 0. The shake moves the node around restPosition_, which stays the fixed
 * reference throughout.
 */
#include "world/BucketViewGold.h"

#include "Animate/FrameAnimation.h"
#include "core/AudioMusic.h"
#include "engine/base/Random.h"
#include "level/ResourceBucket.h"
#include "ui/ShiningSprite.h"
#include "world/GamePlayView.h"

BucketViewGold::BucketViewGold() {
    rotationAllowed_ = false;
    motionAllowed_ = false;
    timerAllowed_ = false;
}

BucketViewGold::~BucketViewGold() = default;

bool BucketViewGold::init(ResourceBucket* resource) {
    // Goes straight to Node::init, past BucketView::init, so the frames, sprites, record and
    // camera fields have to be filled in here.
    if (!Node::init()) return false;
    GamePlayCache* cache = GamePlayCache::getInstance();
    rotationFrames_ = &cache->bucketGoldFrames;
    bodySprite_ = ShiningSprite::create(cache->bucketGoldFrames[0].get());
    flagSprite_ = ShiningSprite::create(static_cast<brisk::ImageFrame*>(nullptr));
    lightSprite_ = ShiningSprite::create(static_cast<brisk::ImageFrame*>(nullptr));
    if (bodySprite_ == nullptr || flagSprite_ == nullptr || lightSprite_ == nullptr) return false;
    addChild(bodySprite_, 0);
    flagSprite_->setPosition(0.0f, -18.0f);
    addChild(flagSprite_, 1);
    lightSprite_->setVisible(false);
    lightSprite_->setMaxLightMultiple(1.2f);
    lightSprite_->startShining(6.0f);
    addChild(lightSprite_, 2);
    if (resource != nullptr) {
        // Retained before the old record is released, so passing the same record again cannot drop
        // its last reference in between.
        resource->retain();
        if (resource_ != nullptr) resource_->release();
        resource_ = resource;
        progress_ = static_cast<int>(resource->progress);
        bucketType_ = resource->bucketType;
        restPosition_ = resource->position;
    }
    flagFrame_ = cache->bucketFlagFrames[static_cast<std::size_t>(BucketKinds::frameSetOf(BucketKinds::kGoal))].get();
    timerFrame_ = flagFrame_;
    cameraFollow_ = true;
    cameraOffset_ = {0.0f, 240.0f};
    setPosition(restPosition_);
    return true;
}

void BucketViewGold::setResource(ResourceBucket*) {}

void BucketViewGold::updateBucketRotation(float) {
    rotationValue_ = 0.0f;
    setBucketRotation(0);
}

void BucketViewGold::setBucketRotation(int) {
    rotationStep_ = 0;
    shootDirection_ = 0;
}

void BucketViewGold::setCameraConfirm(brisk::Vec2& target, float& factor) {
    // Whatever factor the base call leaves is overwritten below; the target stays as the base left
    // it.
    BucketView::setCameraConfirm(target, factor);
    factor = 6.0f;
}

void BucketViewGold::onBallCatched(brisk::TouchListener* listener, GamePlayView*) {
    ignoreTouches(listener);
    // The goal has no countdown whose start would show the flag: it shows from the first catch on.
    showFrame(flagSprite_, flagFrame_);
    GamePlayCache* cache = GamePlayCache::getInstance();
    // A catch during the hold reuses the running loop instead of stacking a second one; the hold
    // time still starts again.
    if (prepare_ == nullptr && cache->animClearPrepare) {
        prepare_ = FrameAnimation::create(cache->animClearPrepare.get());
        if (prepare_ != nullptr) {
            prepare_->playAnimationLoop(0.0f);
            prepare_->setPosition(0.0f, 78.0f);
            addChild(prepare_, 3);
        }
    }
    holdLeft_ = kHoldTime;
    unschedule(&BucketViewGold::holdingShake);
    schedule(&BucketViewGold::holdingShake);
    LevelView::eventsOf(this).onFinishGame(position());
    GamePlayCache::play(cache->soundGoldPrepare);
    AudioMusic::rebuildInstance(kVictoryMusic);
    if (AudioMusic* music = AudioMusic::getInstance()) music->playMusic(false);
}

void BucketViewGold::holdingShake(float dt) {
    holdLeft_ -= dt;
    if (holdLeft_ > 0.0f) {
        // Offsets are taken from the rest position, not the current one, so the jolts of up to 6
        // points per axis do not add up to a drift.
        setPosition(restPosition_ + brisk::Vec2(static_cast<float>(brisk::Random::integer(-kShake, kShake)),
                                                static_cast<float>(brisk::Random::integer(-kShake, kShake))));
        return;
    }
    // Held because the bucket is still used after the view has fired the ball.
    brisk::Retained<BucketViewGold> self(this);
    LevelView::eventsOf(this).onGoldEffect();
    if (holdingView_ != nullptr) holdingView_->finalShoot();
    unschedule(&BucketViewGold::holdingShake);
    setPosition(restPosition_);
    if (prepare_ != nullptr) {
        prepare_->removeFromParent(true);
        // Cleared so that a later catch builds a new loop.
        prepare_ = nullptr;
    }
    GamePlayCache* cache = GamePlayCache::getInstance();
    if (cache->animClearShoot) {
        if (FrameAnimation* shot = FrameAnimation::create(cache->animClearShoot.get())) {
            shot->playAnimationOnce(0.0f);
            shot->setPosition(0.0f, 176.0f);
            addChild(shot, 3);
        }
    }
    GamePlayCache::play(cache->soundGoldShoot);
}
