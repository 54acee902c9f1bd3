/*
 * Builds the bucket a level describes and keeps a static sensor body under its node while it
 * turns, moves along a path or counts down. Creation picks the class from the kinds table, makes
 * the sprites and then applies the resource, which takes pictures from the gameplay cache and
 * schedules the motion or the rotation step. A catch lights the bucket, routes touches to the
 * holding view and starts the countdown; a shot reverses the light and the countdown. On exit the
 * ball lets go before the body is destroyed.
 */
#include "world/BucketView.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/input/TouchListener.h"
#include "level/ResourceBucket.h"
#include "physics/PhysicsFixture.h"
#include "physics/PhysicsWorld.h"
#include "ui/ShiningSprite.h"
#include "world/BallView.h"
#include "world/BucketKinds.h"
#include "world/GamePlayView.h"
#include "world/LevelView.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292519943295f;

}  // namespace

BucketView* BucketView::create(ResourceBucket* resource) {
    if (resource == nullptr) return nullptr;
    const BucketKind* kind = BucketKinds::find(resource->bucketType);
    if (kind == nullptr) {
        BRISK_LOG_WARN("BucketView: bucket \"%s\" has the unknown type %d; not built", resource->name.c_str(), resource->bucketType);
        return nullptr;
    }
    // make hands over one reference: a failed init releases it, a successful one passes it to the
    // autorelease pool, so a caller that keeps the bucket must retain it.
    BucketView* bucket = kind->make();
    if (bucket == nullptr) return nullptr;
    if (!bucket->init(resource)) {
        bucket->release();
        return nullptr;
    }
    bucket->autorelease();
    return bucket;
}

// Drops the fraction towards zero, then wraps into 0 to 15: 17.9 gives 1, -0.5 gives 0 and -1
// gives 15. The wrap happens before the cast to int, so a huge value cannot overflow it.
int BucketView::rotationStepOf(float value) {
    if (!std::isfinite(value)) return 0;
    const double whole = std::trunc(static_cast<double>(value));
    double step = std::fmod(whole, 16.0);
    if (step < 0.0) step += 16.0;
    return static_cast<int>(step) % 16;
}

BucketView::BucketView() : PhysicsLinkValue(kBucket) {
    setTag(4);
    // Without a running level the bucket has neither world nor body, which is why later code tests
    // both before using them.
    if (LevelView::instance == nullptr) return;
    world_ = LevelView::instance->getPhysicsWorld();
    b2BodyDef def;
    def.type = b2_staticBody;
    body_ = world_->createBody(def);
    if (body_ == nullptr) return;
    b2CircleShape circle;
    circle.m_radius = kSensorRadiusMetres;
    b2FixtureDef fixture = brisk::PhysicsFixture::make(&circle, brisk::PhysicsFixture::kSolidGroup);
    // A sensor reports contacts without pushing back, so the ball can enter the bucket instead of
    // bouncing off.
    fixture.isSensor = true;
    world_->createFixture(body_, fixture);
    linkData(body_);
}

BucketView::~BucketView() {
    if (resource_ != nullptr) resource_->release();
}

bool BucketView::init(ResourceBucket* resource) {
    if (!Node::init()) return false;
    bodySprite_ = ShiningSprite::create(static_cast<brisk::ImageFrame*>(nullptr));
    flagSprite_ = ShiningSprite::create(static_cast<brisk::ImageFrame*>(nullptr));
    lightSprite_ = ShiningSprite::create(static_cast<brisk::ImageFrame*>(nullptr));
    if (bodySprite_ == nullptr || flagSprite_ == nullptr || lightSprite_ == nullptr) return false;
    addChild(bodySprite_, 0);
    addChild(flagSprite_, 1);
    addChild(lightSprite_, 2);
    lightSprite_->setVisible(false);
    lightSprite_->setMaxLightMultiple(1.2f);
    lightSprite_->startShining(6.0f);
    setResource(resource);
    return true;
}

// A missing frame leaves the sprite's current picture in place.
void BucketView::showFrame(ShiningSprite* sprite, brisk::ImageFrame* frame) {
    if (sprite != nullptr && frame != nullptr) sprite->setFrame(frame);
}

brisk::ImageFrame* BucketView::rotationFrame(int step) const {
    if (rotationFrames_ == nullptr || step < 0 || step >= GamePlayCache::kRotationSteps) return nullptr;
    return (*rotationFrames_)[static_cast<std::size_t>(step)].get();
}

void BucketView::setResource(ResourceBucket* resource) {
    if (resource == nullptr) return;
    // Retaining first keeps the resource alive when the one already held is set again.
    resource->retain();
    if (resource_ != nullptr) resource_->release();
    resource_ = resource;

    GamePlayCache* cache = GamePlayCache::getInstance();
    progress_ = static_cast<int>(resource->progress);
    cameraFollow_ = resource->cameraFollow;
    bucketType_ = resource->bucketType;
    cameraOffset_ = resource->camera;
    const int frameSet = BucketKinds::frameSetOf(bucketType_);
    // The goal takes its body pictures from the gold frames, yet its flag still comes from set 0.
    rotationFrames_ = bucketType_ == BucketKinds::kGoal ? &cache->bucketGoldFrames : &cache->bucketFrames[frameSet];
    flagFrame_ = cache->bucketFlagFrames[static_cast<std::size_t>(frameSet)].get();
    lightFrames_ = &cache->bucketLightFrames;
    showFrame(flagSprite_, flagFrame_);

    setPosition(resource->position);
    // No step equals -1, so the update below redraws even when the new resource has the same step
    // as the old one.
    rotationStep_ = -1;
    updateBucketRotation(static_cast<float>(resource->rotation));

    timerFrames_ = &cache->bucketTimerFrames;
    timerValue_ = static_cast<int>(resource->timer);
    if (resource->timer > kMaxTimer) {
        // Stored as its unsigned pattern: a negative timer in the file is shown as it was written.
        BRISK_LOG_WARN("BucketView: bucket \"%s\" has the timer %d (0 to 9); no countdown", resource->name.c_str(),
                       static_cast<std::int32_t>(resource->timer));
        timerValue_ = 0;
    }
    timerFrame_ = (*timerFrames_)[static_cast<std::size_t>(timerValue_)].get();
    openTimerShark();

    autoOrigin_ = resource->autoOrigin;
    autoSpeed_ = resource->autoSpeed;
    // Both drivers stop before one is chosen, so a replaced resource cannot keep moving or turning
    // the bucket.
    unschedule(&BucketView::rotateStep);
    unschedule(&BucketView::motionStep);
    motions_.clear();

    // A recorded motion takes precedence over automatic rotation, even when its path turns out
    // empty. The direct first step places the bucket at once instead of a frame later.
    if (resource->motionOn) {
        motions_.build(resource->motions, resource->motionTimeFix);
        if (!motions_.empty() && motionAllowed_) {
            schedule(&BucketView::motionStep);
            motionStep(0.0f);
        }
    } else if (resource->autoRotate && rotationAllowed_) {
        schedule(&BucketView::rotateStep);
    }
}

// Direction 0 gives -90 degrees, 2 gives 0 and 7 gives 225.
float BucketView::getShootRotation() const {
    return static_cast<float>(shootDirection_) * 45.0f - 90.0f;
}

void BucketView::updateBucketRotation(float value) {
    if (!std::isfinite(value)) return;
    rotationValue_ = value;
    const int step = rotationStepOf(value);
    if (step != rotationStep_) setBucketRotation(step);
}

// Only even steps change the aim, so 16 picture steps serve 8 directions. Step 5 keeps direction 2
// when reached from step 4, but direction 3 when reached from step 6.
void BucketView::setBucketRotation(int step) {
    if (step < 0 || step >= GamePlayCache::kRotationSteps) return;
    if (step % 2 == 0) shootDirection_ = step / 2;
    rotationStep_ = step;
    // While the pictures are blocked, the step and the aim still advance; blockRotationDelay draws
    // the latest step afterwards.
    if (!rotationShown_) return;
    showFrame(bodySprite_, rotationFrame(step));
    const float degrees = static_cast<float>(step) * kStepDegrees;
    const float theta = degrees * kDegreesToRadians;
    if (flagSprite_ != nullptr) {
        flagSprite_->setRotation(degrees);
        // The flag travels on a circle of radius 4 around (0, -20), starting at (0, -24) for step
        // 0.
        flagSprite_->setPosition(4.0f * std::sin(theta), -20.0f - 4.0f * std::cos(theta));
    }
    if (lightFrames_ != nullptr) showFrame(lightSprite_, (*lightFrames_)[static_cast<std::size_t>(step)].get());
}

// Computed from the shared game clock rather than summed per frame, so uneven frames cause no
// drift. Origin 2 and speed 4 give step 8 at 1.5 seconds.
void BucketView::rotateStep(float) {
    updateBucketRotation(autoSpeed_ * GamePlayTimer::currentS + autoOrigin_);
}

// Freezes the body on the even step that matches the aim, so the picture agrees with the shot: at
// step 5 with direction 2 it shows step 4.
void BucketView::blockRotation() {
    rotationShown_ = false;
    showFrame(bodySprite_, rotationFrame(2 * shootDirection_));
    if (flagSprite_ != nullptr) flagSprite_->setRotation(static_cast<float>(2 * shootDirection_) * kStepDegrees);
    scheduleOnce(&BucketView::blockRotationDelay, kBlockRotationSeconds);
}

void BucketView::blockRotationDelay(float) {
    rotationShown_ = true;
    if (rotationStep_ >= 0) setBucketRotation(rotationStep_);
}

// The target is negated. Position (100, 200) with offset (10, 50) gives (-110, -250) when
// following and (-10, -50) otherwise; the factor keeps the caller's value.
void BucketView::setCameraConfirm(brisk::Vec2& target, float&) {
    target = cameraFollow_ ? (position() + cameraOffset_) * -1.0f : cameraOffset_ * -1.0f;
}

void BucketView::catchBall(brisk::TouchListener* listener, GamePlayView* view) {
    if (lightSprite_ != nullptr) lightSprite_->setVisible(true);
    // Set before the countdown starts, because an expiring timer shoots through this view.
    holdingView_ = view;
    onBallCatched(listener, view);
    openTimer();
    GamePlayCache::play(GamePlayCache::getInstance()->soundBucketEnter);
}

void BucketView::ignoreTouches(brisk::TouchListener* listener) {
    if (listener == nullptr) return;
    listener->onBegan = [](brisk::Touch*, brisk::Event*) { return false; };
    listener->onMoved = [](brisk::Touch*, brisk::Event*) {};
    listener->onEnded = [](brisk::Touch*, brisk::Event*) {};
    listener->onCancelled = [](brisk::Touch*, brisk::Event*) {};
}

void BucketView::onBallCatched(brisk::TouchListener* listener, GamePlayView* view) {
    if (listener == nullptr) return;
    if (view != nullptr) {
        // The handler holds the view as a plain pointer, so the view must outlive it or the
        // handlers must be replaced first.
        listener->onBegan = [view](brisk::Touch* touch, brisk::Event* event) { return view->onTouchBeganShoot(touch, event); };
    } else {
        listener->onBegan = [](brisk::Touch*, brisk::Event*) { return false; };
    }
    listener->onMoved = [](brisk::Touch*, brisk::Event*) {};
    listener->onEnded = [](brisk::Touch*, brisk::Event*) {};
    listener->onCancelled = [](brisk::Touch*, brisk::Event*) {};
}

void BucketView::shootBall() {
    // The shot hook may take the bucket out of its parent, so this reference keeps it alive until
    // the method ends.
    brisk::Retained<BucketView> self(this);
    if (lightSprite_ != nullptr) lightSprite_->setVisible(false);
    const bool attached = parent() != nullptr;
    onBallShooted();
    holdingView_ = nullptr;
    // A bucket that left the world in its own shot (the one-shot kind) arms nothing again.
    if (attached && parent() == nullptr) {
        unscheduleAll();
    } else {
        closeTimer();
    }
    GamePlayCache::play(GamePlayCache::getInstance()->soundBucketShoot);
}

// The blink stops first because it and the countdown draw on the same flag sprite. Marks of -1
// match no digit, so the first step draws.
void BucketView::openTimer() {
    if (!timerAllowed_ || timerValue_ == 0) return;
    closeTimerShark();
    lastDigit_ = -1;
    lastHalfMark_ = -1;
    timerLeft_ = static_cast<float>(timerValue_);
    schedule(&BucketView::timerStep);
}

void BucketView::closeTimer() {
    if (!timerAllowed_ || timerValue_ == 0) return;
    unschedule(&BucketView::timerStep);
    openTimerShark();
}

// With 1.9 seconds left the digit is 2. Once the time falls below 1.5 the half mark changes, and
// kinds other than plain show the flag until the next digit.
void BucketView::timerStep(float dt) {
    timerLeft_ -= dt;
    if (timerLeft_ < 0.0f) {
        unschedule(&BucketView::timerStep);
        showFrame(flagSprite_, timerFrame_);
        if (holdingView_ != nullptr) {
            // The shot may remove this bucket from its parent, so it is held for the length of the
            // call.
            brisk::Retained<BucketView> self(this);
            holdingView_->tryShootBall();
        }
        return;
    }
    const int digit = static_cast<int>(timerLeft_ + 1.0f);
    if (digit != lastDigit_) {
        if (timerFrames_ != nullptr && digit >= 0 && digit < GamePlayCache::kTimerDigits) {
            showFrame(flagSprite_, (*timerFrames_)[static_cast<std::size_t>(digit)].get());
        }
        lastDigit_ = digit;
    }
    const int half = static_cast<int>(timerLeft_ + 0.5f);
    if (half != lastHalfMark_) {
        lastHalfMark_ = half;
        if (bucketType_ != BucketKinds::kPlain) showFrame(flagSprite_, flagFrame_);
    }
}

void BucketView::openTimerShark() {
    if (!timerAllowed_ || timerValue_ == 0) return;
    if (flagFrame_ != nullptr) schedule(&BucketView::updateTimerShark, kBlinkInterval);
}

void BucketView::closeTimerShark() {
    if (!timerAllowed_ || timerValue_ == 0) return;
    unschedule(&BucketView::updateTimerShark);
    // The blink may have stopped on the timer picture, so the flag is put back.
    showFrame(flagSprite_, flagFrame_ != nullptr ? flagFrame_ : timerFrame_);
}

void BucketView::updateTimerShark(float) {
    showFrame(flagSprite_, blinkPhase_ ? timerFrame_ : flagFrame_);
    blinkPhase_ = !blinkPhase_;
}

void BucketView::motionStep(float) {
    motionStepOnce(motions_.pathTime(GamePlayTimer::currentS));
}

// With no motion for this time the bucket stays where it is.
void BucketView::motionStepOnce(float t) {
    ObjectMotion* motion = motions_.evaluateAt(t);
    if (motion == nullptr) return;
    if (rotationAllowed_) updateBucketRotation(motion->getRotation());
    setPosition(motion->getPosition());
}

// Moves the body with the node, converting points to metres, so contacts happen where the bucket
// is drawn. Values that are not finite are refused before they reach the physics world.
void BucketView::setPosition(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    if (body_ != nullptr && world_ != nullptr) world_->setTransform(body_, b2Vec2(x / brisk::PhysicsWorld::kPointsPerMetre, y / brisk::PhysicsWorld::kPointsPerMetre), 0.0f);
    Node::setPosition(x, y);
}

// Null when the parent is absent or is not a game view.
BallView* BucketView::viewBall() const {
    auto* view = dynamic_cast<GamePlayView*>(parent());
    return view != nullptr ? view->getBallView() : nullptr;
}

// Gives the joint only while the ball is held by this very bucket.
b2MouseJoint* BucketView::getBallJoint() const {
    BallView* ball = viewBall();
    return ball != nullptr && ball->getCurrentBucket() == this ? ball->getMouseJoint() : nullptr;
}

void BucketView::onExit() {
    if (world_ != nullptr) {
        // The ball's joint hangs on this body: the ball lets go first, or the body would take the joint.
        if (BallView* ball = viewBall()) ball->letGo(this);
        PhysicsLinkValue::unlinkData(body_);
        if (body_ != nullptr) world_->destroyBody(body_);
    }
    // With the pointer cleared, a later setPosition moves only the node.
    body_ = nullptr;
    Node::onExit();
}
