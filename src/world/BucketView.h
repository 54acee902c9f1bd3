#pragma once

#include <array>

#include <box2d/box2d.h>

#include "engine/math/Vec2.h"
#include "engine/scene/Node.h"
#include "physics/PhysicsWorld.h"
#include "world/GamePlayCache.h"
#include "world/GamePlayTimer.h"
#include "world/ObjectMotionPath.h"
#include "world/PhysicsLinkValue.h"

class BallView;
class GamePlayView;
class ResourceBucket;
class ShiningSprite;

namespace brisk {
class PhysicsWorld;
class TouchListener;
}  // namespace brisk

// The launcher that catches the ball and shoots it on: a small sensor body the ball's contact handler
// reacts to, a body sprite in one of 16 rotation steps, a flag that doubles as the countdown display and
// a light that shines while the ball is held. The aim has 8 directions (even rotation steps). Rotation
// and path motion are functions of the game clock. The plain bucket and the base of the bucket kinds,
// which override the virtual operations and clear the permission flags.
class BucketView : public brisk::Node, public GamePlayTimer, public PhysicsLinkValue {
public:
    static constexpr float kSensorRadiusMetres = 0.2604167f;
    static constexpr float kStepDegrees = 22.5f;
    static constexpr float kBlinkInterval = 0.48f;
    static constexpr float kBlockRotationSeconds = 0.24f;
    static constexpr unsigned kMaxTimer = 9;

    // The view of the record's "bucketType"; null for a null record, an unknown type or a failed init.
    static BucketView* create(ResourceBucket* resource);
    // The rotation step (0 to 15) of a rotation value: its integer part (toward zero) modulo 16.
    static int rotationStepOf(float value);

    BucketView();
    ~BucketView() override;

    virtual float getShootRotation() const;
    virtual void setResource(ResourceBucket* resource);
    virtual ResourceBucket* getResource() const { return resource_; }
    virtual bool init(ResourceBucket* resource);
    virtual void updateBucketRotation(float value);
    virtual void setBucketRotation(int step);
    virtual void setCameraConfirm(brisk::Vec2& target, float& factor);
    virtual void onBallCatched(brisk::TouchListener* listener, GamePlayView* view);
    virtual void onBallShooted() {}

    using brisk::Node::setPosition;
    void setPosition(float x, float y) override;
    void onExit() override;

    void rotateStep(float dt);
    void blockRotation();
    void blockRotationDelay(float dt);
    void catchBall(brisk::TouchListener* listener, GamePlayView* view);
    void shootBall();

    void openTimer();
    void closeTimer();
    void timerStep(float dt);
    void openTimerShark();
    void closeTimerShark();
    void updateTimerShark(float dt);

    void motionStep(float dt);
    void motionStepOnce(float t);

    int getGameProgress() const { return progress_; }
    b2Body* getB2Body() const { return body_; }
    brisk::Vec2 getB2Position() const { return position() * (1.0f / brisk::PhysicsWorld::kPointsPerMetre); }
    // The joint holding the ball in this bucket: the ball makes and owns it; null while none holds it.
    b2MouseJoint* getBallJoint() const;

    int getRotationStep() const { return rotationStep_; }
    int getShootDirection() const { return shootDirection_; }
    bool isRotationShown() const { return rotationShown_; }
    int getTimerValue() const { return timerValue_; }
    GamePlayView* getHoldingView() const { return holdingView_; }
    ShiningSprite* getBodySprite() const { return bodySprite_; }
    ShiningSprite* getFlagSprite() const { return flagSprite_; }
    ShiningSprite* getLightSprite() const { return lightSprite_; }
    const ObjectMotionPath& getMotions() const { return motions_; }

protected:
    // A holder that shoots by itself: touches are not claimed and do nothing.
    static void ignoreTouches(brisk::TouchListener* listener);
    // Shows a frame on a sprite when both exist (a missing picture leaves the sprite as it is).
    static void showFrame(ShiningSprite* sprite, brisk::ImageFrame* frame);
    brisk::ImageFrame* rotationFrame(int step) const;
    // The ball of the gameplay view this bucket stands in, or null.
    BallView* viewBall() const;

    brisk::PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;
    GamePlayView* holdingView_ = nullptr;
    bool rotationShown_ = true;
    ResourceBucket* resource_ = nullptr;
    int rotationStep_ = -1;
    float rotationValue_ = 0.0f;
    float autoOrigin_ = 0.0f;
    float autoSpeed_ = 0.0f;
    ShiningSprite* bodySprite_ = nullptr;
    ShiningSprite* flagSprite_ = nullptr;
    ShiningSprite* lightSprite_ = nullptr;
    const std::array<GamePlayCache::FrameSlot, GamePlayCache::kRotationSteps>* rotationFrames_ = nullptr;
    const std::array<GamePlayCache::FrameSlot, GamePlayCache::kRotationSteps>* lightFrames_ = nullptr;
    ObjectMotionPath motions_;
    brisk::Vec2 cameraOffset_;
    int shootDirection_ = 0;
    bool rotationAllowed_ = true;
    bool motionAllowed_ = true;
    bool timerAllowed_ = true;
    bool cameraFollow_ = true;
    bool blinkPhase_ = true;
    int bucketType_ = 0;
    brisk::ImageFrame* flagFrame_ = nullptr;
    brisk::ImageFrame* timerFrame_ = nullptr;
    const std::array<GamePlayCache::FrameSlot, GamePlayCache::kTimerDigits>* timerFrames_ = nullptr;
    int timerValue_ = 0;
    int progress_ = 0;
    float timerLeft_ = 0.0f;
    int lastDigit_ = -1;
    int lastHalfMark_ = -1;
};
