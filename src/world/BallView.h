#pragma once

#include <vector>

#include <box2d/box2d.h>

#include "core/LiveInstance.h"
#include "engine/base/Counted.h"
#include "engine/scene/Node.h"
#include "world/GamePlayTimer.h"
#include "world/PhysicsLinkValue.h"

class BucketView;
class FrameAnimation;
class FrameResource;
class GamePlayView;
class PhysicsParticleView;
class ShiningSprite;

namespace brisk {
class PhysicsWorld;
}

// The player's ball: a dynamic circle held by a bucket through a mouse joint, shot along the bucket's
// aim, killed by a world bound or an unshielded monster (bursting into particles), optionally shielded,
// and the camera's target while it flies. One ball lives per running level (`BallView::instance`).
//
// Contact handlers run inside the world step, so they only record: a catch stops and hides the ball and
// the per-frame step then moves it into its bucket and makes the joint; a death clears the body's link
// and the body goes in a step scheduled after the world step.
class BallView : public brisk::Node, public PhysicsLinkValue, public GamePlayTimer {
public:
    static constexpr float kRadiusMetres = 0.46875f;
    static constexpr float kShotOffset = 72.0f;
    static constexpr float kShotEffectOffset = 96.0f;
    static constexpr float kShotSpeed = 1280.0f;  // points per second at power 1
    static constexpr float kLastBucketDistance = 82.0f;
    static constexpr float kFlyingCameraFactor = 6.0f;

    static BallView* instance;

    static BallView* create();
    BallView();
    ~BallView() override;
    bool init() override;

    using brisk::Node::setPosition;
    void setPosition(float x, float y) override;
    void onExit() override;
    void update(float dt) override;

    void onBodyContack(PhysicsLinkValue* other) override;
    void onBodyContackOut(PhysicsLinkValue* other) override;

    bool isShieldOn() const { return shieldOn_; }
    // Whether the scene's shield item and shield query still reach this ball: from its making to its
    // death.
    bool takesShieldRequests() const { return takesShieldRequests_; }
    void useShield();
    void activeShield();
    void destroyShield();

    // Leaves the holding bucket along its aim; false when the ball is not held (or dead).
    bool tryShoot(bool effect);
    // Angle in degrees clockwise from +x; power 1 is 1280 points per second.
    void shootBall(const brisk::Vec2& from, float angle, float power, float gravity, bool effect);
    void catchBucket(BucketView* bucket);

    void playerDieOut();
    void playerDieOutDelay(float dt);
    void playerBoomDelay(float dt);
    void destroyPariticle();
    void viewFinish();
    void ballShake(float dt);
    void refreashSkin();
    void setCameraConfirm(brisk::Vec2& target, float& factor);
    void delayCreateJoint(float) {}

    // A bucket of this ball's view is leaving: a ball it holds is let go (the ball destroys its joint
    // before the bucket's body goes), and a ball that ignores it stops ignoring it.
    void letGo(BucketView* bucket);

    bool isDying() const { return dying_; }
    bool isHeld() const { return currentBucket_ != nullptr; }
    BucketView* getCurrentBucket() const { return currentBucket_; }
    BucketView* getLastBucket() const { return lastBucket_.get(); }
    bool isIgnoringLastBucket() const { return ignoreLastBucket_; }
    b2Body* getB2Body() const { return body_; }
    b2Body* getBoomBody() const { return boomBody_; }
    b2MouseJoint* getMouseJoint() const { return joint_; }
    PhysicsParticleView* getParticleView() const { return particleView_.get(); }
    FrameAnimation* getSkinAnimation() const { return skin_; }
    ShiningSprite* getShieldSprite() const { return shieldSprite_; }
    const b2Vec2& getLastVelocity() const { return lastVelocity_; }
    std::size_t touchingMonsterCount() const { return touchingMonsters_.size(); }

private:
    LiveInstance<BallView> live_{instance, this};
    void die();
    void replaceSkin(FrameResource* animation);
    void destroyJoint();
    GamePlayView* gamePlayView() const;
    // Plays a once animation of a cache slot in `parent` at `position`; nothing when either is missing.
    static FrameAnimation* playOnce(FrameResource* animation, brisk::Node* parent, const brisk::Vec2& position, int z);

    brisk::PhysicsWorld* world_ = nullptr;
    bool dying_ = false;
    FrameAnimation* skin_ = nullptr;
    BucketView* currentBucket_ = nullptr;
    brisk::Retained<BucketView> lastBucket_;
    b2Body* body_ = nullptr;
    b2Vec2 lastVelocity_{0.0f, 0.0f};
    b2Body* boomBody_ = nullptr;
    brisk::Retained<PhysicsParticleView> particleView_;
    bool shieldOn_ = false;
    ShiningSprite* shieldSprite_ = nullptr;
    std::vector<PhysicsLinkValue*> touchingMonsters_;
    bool ignoreLastBucket_ = false;
    bool takesShieldRequests_ = true;
    // Made in the per-frame step while held, destroyed by the ball alone (shot, death, exit, let go).
    b2MouseJoint* joint_ = nullptr;
};
