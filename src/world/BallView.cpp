/*
 * Runs the ball through being held by a bucket, shot, caught again and destroyed, keeping a
 * physics body and a scene node in step. Contact callbacks come from inside the physics step,
 * where bodies must not be moved or destroyed, so a catch or a death only records its state there
 * and later frame callbacks do the rest. In flight the body leads and the node copies it each
 * frame; in a bucket a mouse joint pulls the body along. The body is made once, in the
 * constructor, and is gone after death or after leaving the scene, so methods test for it before
 * use.
 */
#include "world/BallView.h"

#include <algorithm>
#include <cmath>

#include "Animate/FrameAnimation.h"
#include "core/AudioMusic.h"
#include "data/UserPropertyData.h"
#include "engine/base/Random.h"
#include "level/ResourceBucket.h"
#include "physics/PhysicsFixture.h"
#include "physics/PhysicsWorld.h"
#include "ui/ShiningSprite.h"
#include "world/BucketView.h"
#include "world/GamePlayCache.h"
#include "world/GamePlayElements.h"
#include "world/GamePlayView.h"
#include "world/LevelView.h"
#include "world/PhysicsParticleView.h"

BallView* BallView::instance = nullptr;

namespace {

constexpr float kDegreesToRadians = 0.017453292519943295f;
constexpr float kPointsPerMetre = brisk::PhysicsWorld::kPointsPerMetre;

// The angle turns from positive x toward negative y: 90 degrees with a length of 10 gives (0,
// -10).
brisk::Vec2 along(float degrees, float length) {
    const float a = degrees * kDegreesToRadians;
    return {length * std::cos(a), -length * std::sin(a)};
}

}  // namespace

BallView* BallView::create() {
    return brisk::createInitialised<BallView>();
}

BallView::BallView() : PhysicsLinkValue(kBall) {
    // Without a level there is no world to join, and the ball stays a plain node without a body.
    if (LevelView::instance != nullptr) {
        world_ = LevelView::instance->getPhysicsWorld();
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.allowSleep = true;
        def.awake = true;
        def.fixedRotation = false;
        def.bullet = false;
        def.enabled = true;
        def.gravityScale = 1.0f;
        body_ = world_->createBody(def);
        if (body_ != nullptr) {
            b2CircleShape circle;
            circle.m_radius = kRadiusMetres;
            b2FixtureDef fixture = brisk::PhysicsFixture::make(&circle, brisk::PhysicsFixture::kBallGroup);
            fixture.density = 0.24f;
            fixture.friction = 0.4f;
            fixture.restitution = 0.8f;
            world_->createFixture(body_, fixture);
            linkData(body_);
        }
    }
}

BallView::~BallView() = default;

bool BallView::init() {
    if (!Node::init()) return false;
    replaceSkin(GamePlayCache::getInstance()->skinFly);
    scheduleUpdate();
    return true;
}

// A null animation, or one that cannot be made, leaves the ball with no picture.
void BallView::replaceSkin(FrameResource* animation) {
    if (skin_ != nullptr) {
        skin_->removeFromParent();
        // The parent may have held the last reference, so the pointer is dropped along with the
        // child.
        skin_ = nullptr;
    }
    FrameAnimation* next = animation != nullptr ? FrameAnimation::create(animation) : nullptr;
    if (next == nullptr) return;
    next->playAnimationLoop(0.0f);
    addChild(next);
    skin_ = next;
}

// Moves the body, in metres, and the node, in points, and keeps the body's angle. Code that must
// leave the body alone calls Node::setPosition instead.
void BallView::setPosition(float x, float y) {
    if (body_ != nullptr && world_ != nullptr) world_->setTransform(body_, b2Vec2(x / kPointsPerMetre, y / kPointsPerMetre), body_->GetAngle());
    Node::setPosition(x, y);
}

// Null when the ball has no parent or the parent is of another type.
GamePlayView* BallView::gamePlayView() const {
    return dynamic_cast<GamePlayView*>(parent());
}

// The effect belongs to the parent it is added to, so callers adjust the returned pointer at once
// and do not store it. A missing animation or parent simply plays nothing.
FrameAnimation* BallView::playOnce(FrameResource* animation, brisk::Node* parent, const brisk::Vec2& position, int z) {
    if (animation == nullptr || parent == nullptr) return nullptr;
    FrameAnimation* effect = FrameAnimation::create(animation);
    if (effect == nullptr) return nullptr;
    effect->setPosition(position);
    parent->addChild(effect, z);
    effect->playAnimationOnce(0.0f);
    return effect;
}

void BallView::useShield() {
    // Checked before the count, so asking again while a shield is on costs nothing.
    if (shieldOn_) return;
    SafeInt& shields = UserPropertyData::getInstance()->shield;
    if (shields.getValue() <= 0) return;
    shields.changeValue(-1);
    activeShield();
}

// Turns the shield on without taking one from the player's stock, which is why a skill pick-up
// calls it directly. If a shield is already on, its sprite is kept, but the event, the effect and
// the sound come again.
void BallView::activeShield() {
    GamePlayCache* cache = GamePlayCache::getInstance();
    LevelView::eventsOf(this).onShieldActive();
    shieldOn_ = true;
    if (shieldSprite_ == nullptr && cache->frameShield) {
        shieldSprite_ = ShiningSprite::create(cache->frameShield.get());
        if (shieldSprite_ != nullptr) {
            addChild(shieldSprite_, 3);
            shieldSprite_->startShining(6.0f);
        }
    }
    // As a sensor the ball still reports contacts but is no longer pushed by what it meets, so it
    // passes through monsters.
    if (body_ != nullptr && body_->GetFixtureList() != nullptr) body_->GetFixtureList()->SetSensor(true);
    // A held ball is hidden, and its children with it, so the effect is shown on the bucket
    // instead.
    if (currentBucket_ != nullptr) {
        playOnce(cache->animShieldAppear.get(), currentBucket_, brisk::Vec2(), 4);
    } else {
        playOnce(cache->animShieldAppear.get(), this, brisk::Vec2(), 4);
    }
    GamePlayCache::play(cache->soundShieldOn);
}

// Also called at death, when there may be no shield: the sound and the effect are left out then,
// and the rest does no harm.
void BallView::destroyShield() {
    GamePlayCache* cache = GamePlayCache::getInstance();
    if (shieldOn_) GamePlayCache::play(cache->soundShieldBreak);
    shieldOn_ = false;
    if (shieldSprite_ != nullptr) {
        shieldSprite_->removeFromParent();
        shieldSprite_ = nullptr;
        // Added to the parent and not to the ball, so it stays where the shield broke.
        playOnce(cache->animShieldBreak.get(), parent(), position(), 4);
    }
    if (body_ != nullptr && body_->GetFixtureList() != nullptr) body_->GetFixtureList()->SetSensor(false);
    touchingMonsters_.clear();
}

// Called before the body goes: Box2D destroys a body's joints along with it, and `joint_` would
// then point at freed memory.
void BallView::destroyJoint() {
    if (joint_ == nullptr) return;
    if (world_ != nullptr) world_->destroyJoint(joint_);
    joint_ = nullptr;
}

bool BallView::tryShoot(bool effect) {
    if (currentBucket_ == nullptr || dying_) return false;
    // Keeps the ball alive until the end of the call, whatever the bucket and the events do
    // meanwhile.
    brisk::Retained<BallView> self(this);
    BucketView* bucket = currentBucket_;
    destroyJoint();
    // The bucket is remembered before shootBall clears `currentBucket_`. The ball starts close to
    // it, and without the flag the next contact could catch it straight back.
    lastBucket_.reset(bucket);
    ignoreLastBucket_ = true;
    bucket->blockRotation();
    ResourceBucket* resource = bucket->getResource();
    const float power = resource != nullptr ? resource->power : 1.0f;
    const float gravity = resource != nullptr ? resource->gravity : 1.0f;
    shootBall(bucket->position(), bucket->getShootRotation(), power, gravity, effect);
    return true;
}

void BallView::shootBall(const brisk::Vec2& from, float angle, float power, float gravity, bool effect) {
    // A negative time means none is stored yet, so later shots leave the first one's time alone.
    if (GamePlayTimer::beforeS < 0.0f) GamePlayTimer::beforeS = GamePlayTimer::currentS;
    // A ball shot from its bucket lets go of the joint first, whoever asked for the shot.
    destroyJoint();
    if (body_ != nullptr) {
        setPosition(from + along(angle, kShotOffset));
        body_->SetGravityScale(gravity);
        if (body_->GetType() != b2_staticBody) {
            // The speed is set in points and divided into metres per second for the body; a power
            // of 2 doubles it.
            const brisk::Vec2 v = along(angle, kShotSpeed * power / kPointsPerMetre);
            if (world_ != nullptr) world_->setLinearVelocity(body_, b2Vec2(v.x, v.y));
            // A sleeping body is not simulated, so it has to be awake for the shot to move it.
            if (v.x != 0.0f || v.y != 0.0f) body_->SetAwake(true);
        }
        setVisible(true);
        if (effect) {
            FrameAnimation* shot = playOnce(GamePlayCache::getInstance()->animBucketShoot.get(), parent(),
                                            from + along(angle, kShotEffectOffset), 5);
            if (shot != nullptr) shot->setRotation(angle + 90.0f);
        }
    }
    if (currentBucket_ != nullptr) {
        BucketView* bucket = currentBucket_;
        // Cleared before the bucket is told, so whatever that call leads back to finds the ball
        // already free.
        currentBucket_ = nullptr;
        bucket->shootBall();
    }
}

void BallView::catchBucket(BucketView* bucket) {
    if (bucket == nullptr || body_ == nullptr) return;
    currentBucket_ = bucket;
    LevelView::eventsOf(this).onProgress(bucket->getGameProgress());
    // Inside the world step the body cannot be moved: it stops and waits, hidden; the per-frame step
    // moves it into the bucket and makes the joint.
    Node::setPosition(bucket->position());
    if (body_->GetType() != b2_staticBody) body_->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    // Without this the waiting ball would start to fall before the joint holds it. The next shot
    // sets the gravity again.
    body_->SetGravityScale(0.0f);
    setVisible(false);
    FrameAnimation* effect = playOnce(GamePlayCache::getInstance()->animBucketCatch.get(), parent(), bucket->position(), 5);
    if (effect != nullptr) {
        effect->setRotation(static_cast<float>(brisk::Random::integer(0, 359)));
        effect->setFlippedX(brisk::Random::integer(0, 1) == 1);
        effect->setFlippedY(brisk::Random::integer(0, 1) == 1);
    }
    GamePlayView* view = gamePlayView();
    bucket->catchBall(view != nullptr ? view->getTouchListener() : nullptr, view);
}

// The order matters: first the last bucket is released from being ignored, then the body is tied
// to its bucket, and at the end the node takes over the body's place, including a move made in
// this same frame.
void BallView::update(float) {
    if (ignoreLastBucket_) {
        if (!lastBucket_) {
            // Distance is what makes the last bucket catchable again, so a ball that falls
            // straight back within that range passes through it.
            ignoreLastBucket_ = false;
        } else if (position().distance(lastBucket_->position()) > kLastBucketDistance) {
            ignoreLastBucket_ = false;
            lastBucket_.reset();
        }
    }
    if (currentBucket_ != nullptr) {
        b2Body* bucketBody = currentBucket_->getB2Body();
        if (joint_ != nullptr) {
            // The joint pulls toward a fixed point, so the point is moved to the bucket each
            // frame.
            if (bucketBody != nullptr) joint_->SetTarget(bucketBody->GetPosition());
        } else {
            // The first frame after a catch: the body is put on the bucket before the joint is
            // made, so the spring starts without a stretch.
            setPosition(currentBucket_->position());
            if (body_ != nullptr && bucketBody != nullptr && world_ != nullptr) {
                brisk::MouseJointSettings settings;
                settings.bodyA = bucketBody;
                settings.bodyB = body_;
                settings.collideConnected = false;
                settings.target = bucketBody->GetPosition();
                // Scaled by the mass, so the limit allows the same acceleration for a ball of any
                // weight.
                settings.maxForce = 1e9f * body_->GetMass();
                settings.frequencyHz = 5.0f;
                settings.dampingRatio = 0.0f;
                joint_ = world_->createMouseJoint(settings);
            }
        }
    }
    if (body_ != nullptr) {
        // Kept for the burst at death, which happens after these updates have stopped.
        lastVelocity_ = body_->GetLinearVelocity();
        const b2Vec2 p = body_->GetPosition();
        Node::setPosition(p.x * kPointsPerMetre, p.y * kPointsPerMetre);
        // Radians to degrees with the sign turned, as the body counts counterclockwise and the
        // node clockwise: 0.5 radians becomes about -28.6 degrees.
        setRotation(body_->GetAngle() * -57.29578f);
    }
}

void BallView::onBodyContack(PhysicsLinkValue* other) {
    // A dying ball ignores further contacts, so it dies once even if it touches several things in
    // one step.
    if (other == nullptr || dying_) return;
    switch (other->getValueType()) {
        case kWorldBound: die(); break;
        case kTopLine:
            if (body_ != nullptr && body_->GetType() != b2_staticBody) body_->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
            break;
        case kBucket: {
            // A held ball stays with its bucket, even when another one touches it.
            if (currentBucket_ != nullptr) break;
            auto* bucket = static_cast<BucketView*>(other);
            if (ignoreLastBucket_ && bucket == lastBucket_.get()) break;
            catchBucket(bucket);
            break;
        }
        case kMonster:
            if (!shieldOn_) {
                die();
            } else {
                // Only the first monster of an unbroken touch reports a hit; others that overlap
                // it are just added to the list.
                if (touchingMonsters_.empty()) LevelView::eventsOf(this).onShieldHit(other);
                touchingMonsters_.push_back(other);
            }
            break;
        case kSkill:
            if (GamePlayElements::skillTypeOf(other) == 0) activeShield();
            break;
        default: break;
    }
}

// One shield lasts for the whole overlap: after touching A and then B, leaving A keeps it, and
// leaving B empties the list and ends it.
void BallView::onBodyContackOut(PhysicsLinkValue* other) {
    if (other == nullptr || other->getValueType() != kMonster) return;
    auto found = std::find(touchingMonsters_.begin(), touchingMonsters_.end(), other);
    if (found != touchingMonsters_.end()) touchingMonsters_.erase(found);
    if (touchingMonsters_.empty() && shieldOn_) {
        LevelView::eventsOf(this).onShieldEnd();
        destroyShield();
    }
}

void BallView::die() {
    // Set first, so that nothing called from here on can start a second death or a shot.
    dying_ = true;
    AudioMusic::pauseAllMusic();
    GamePlayCache::play(GamePlayCache::getInstance()->soundPlayerDie);
    PhysicsLinkValue::unlinkData(body_);
    LevelView::eventsOf(this).onPlayerDie();
    playerDieOut();
}

void BallView::playerDieOut() {
    takesShieldRequests_ = false;
    destroyShield();
    unscheduleUpdate();
    // A delay of 0 still waits for the scheduler, which takes the destruction of the body out of
    // the contact callback.
    scheduleOnce(&BallView::playerDieOutDelay, 0.0f);
}

// Replaces the ball by a disc of particles and, for a short time, a solid core.
void BallView::playerDieOutDelay(float) {
    if (body_ == nullptr || world_ == nullptr) return;
    GamePlayCache* cache = GamePlayCache::getInstance();
    setVisible(false);
    // Copied now, because the body is destroyed before the core is placed here.
    const b2Vec2 centre = body_->GetPosition();
    b2CircleShape disc;
    disc.m_radius = 0.5f;
    brisk::ParticleGroupSettings settings;
    settings.groupFlags = brisk::kParticleGroupSolid;
    settings.shape = &disc;
    settings.position = centre;
    // Particles are made only while the level is still there and still uses this ball's world.
    brisk::ParticleGroup* group = LevelView::instance != nullptr && LevelView::instance->getPhysicsWorld() == world_
                                      ? world_->particles().createGroup(settings)
                                      : nullptr;
    if (!particleView_ && group != nullptr) {
        PhysicsParticleView* view = PhysicsParticleView::create(cache->deathBoomTexture.get(), cache->skinBoomFrames, group);
        if (view != nullptr && parent() != nullptr) {
            parent()->addChild(view, 5);
            particleView_.reset(view);
        }
    }
    // The burst carries on in the direction in which the ball was last moving.
    if (particleView_) particleView_->setImpulse(lastVelocity_);

    destroyJoint();
    world_->destroyBody(body_);
    body_ = nullptr;
    playOnce(cache->skinBoom, parent(), position(), 5);

    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = centre;
    // A static circle of half the disc's radius stands in its middle for a tenth of a second and
    // drives the particles outward; playerBoomDelay then removes it.
    boomBody_ = world_->createBody(def);
    if (boomBody_ != nullptr) {
        b2CircleShape circle;
        circle.m_radius = 0.25f;
        const b2FixtureDef fixture = brisk::PhysicsFixture::make(&circle, brisk::PhysicsFixture::kSolidGroup);
        world_->createFixture(boomBody_, fixture);
    }
    scheduleOnce(&BallView::playerBoomDelay, 0.1f);
}

void BallView::playerBoomDelay(float) {
    if (boomBody_ != nullptr && world_ != nullptr) world_->destroyBody(boomBody_);
    boomBody_ = nullptr;
}

void BallView::destroyPariticle() {
    setValueType(kNone);
    // Both the parent and this ball hold the view, so both have to let go before it can be freed.
    if (particleView_) {
        particleView_->removeFromParent();
        particleView_.reset();
    }
}

void BallView::viewFinish() {
    if (shieldSprite_ != nullptr) {
        shieldSprite_->removeFromParent();
        shieldSprite_ = nullptr;
    }
    replaceSkin(GamePlayCache::getInstance()->skinFinish);
    schedule(&BallView::ballShake);
}

void BallView::ballShake(float) {
    // Only the picture shakes, up to 6 points on each axis around the ball, so the body and the
    // camera stay still.
    if (skin_ != nullptr) {
        skin_->setPosition(static_cast<float>(brisk::Random::integer(-6, 6)), static_cast<float>(brisk::Random::integer(-6, 6)));
    }
}

void BallView::refreashSkin() {
    replaceSkin(GamePlayCache::getInstance()->skinFly);
}

// A held ball leaves the camera to its bucket. In flight the target is the negated position: a
// ball at (100, 50) gives (-100, -50).
void BallView::setCameraConfirm(brisk::Vec2& target, float& factor) {
    if (currentBucket_ != nullptr && body_ != nullptr) {
        currentBucket_->setCameraConfirm(target, factor);
        return;
    }
    factor = kFlyingCameraFactor;
    target = position() * -1.0f;
}

// Makes the ball forget a bucket, as the held one, the last one or both. The joint goes first
// because it is attached to that bucket's body.
void BallView::letGo(BucketView* bucket) {
    if (bucket == nullptr) return;
    if (currentBucket_ == bucket) {
        destroyJoint();
        currentBucket_ = nullptr;
    }
    if (lastBucket_.get() == bucket) {
        lastBucket_.reset();
        ignoreLastBucket_ = false;
    }
}

// Gives the bodies back to the world, the joint before them. The pointers are cleared, so a
// delayed death step that still runs finds nothing to do. Entering a scene again does not make a
// new body.
void BallView::onExit() {
    if (world_ != nullptr) {
        destroyJoint();
        PhysicsLinkValue::unlinkData(body_);
        if (body_ != nullptr) world_->destroyBody(body_);
        if (boomBody_ != nullptr) world_->destroyBody(boomBody_);
    }
    body_ = nullptr;
    boomBody_ = nullptr;
    Node::onExit();
}
