/*
 * Ties a sprite to a static physics body and moves the two together. The constructor makes and
 * links the body, then init picks the shared animation, places both and schedules at most one
 * step: path following or constant turning. Each step computes the pose from the game clock and
 * passes it to sprite and body. Body access goes through getBody, which yields null once the
 * physics world is gone, and onExit gives the body up.
 */
#include "world/MonsterView.h"

#include <box2d/box2d.h>

#include "Animate/FrameAnimation.h"
#include "engine/base/Log.h"
#include "level/ResourceMonster.h"
#include "physics/PhysicsWorld.h"
#include "world/GamePlayCache.h"
#include "world/LevelView.h"

namespace {
constexpr float kPointsPerMetre = brisk::PhysicsWorld::kPointsPerMetre;
constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;
}  // namespace

MonsterView* MonsterView::create(ResourceMonster* monster) {
    if (monster == nullptr) return nullptr;
    MonsterView* view = new (std::nothrow) MonsterView(monster);
    if (view == nullptr) return nullptr;
    if (!view->init(monster)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

// Without a level view or a body the constructor returns early. The lifetime handle then stays
// empty, which getBody treats as expired, so the sprite works without physics.
MonsterView::MonsterView(ResourceMonster* monster) : PhysicsLinkValue(kMonster) {
    if (monster == nullptr || LevelView::instance == nullptr) return;
    _world = LevelView::instance->getPhysicsWorld();
    b2BodyDef definition;
    definition.type = b2_staticBody;
    definition.gravityScale = 0.0f;
    _body = _world->createBody(definition);
    if (_body == nullptr) return;
    // The record only ever hands over real shapes: no fixture at all for a type without one.
    _fixtureCount = monster->createBodyFixtures(*_body);
    _lifetime = _world->lifetime();
    linkData(_body);
}

MonsterView::~MonsterView() = default;

b2Body* MonsterView::getBody() const { return _lifetime.expired() ? nullptr : _body; }

bool MonsterView::init(ResourceMonster* monster) {
    if (monster == nullptr) return false;
    // Every monster of a kind shows the frame of the one shared animation of that kind.
    FrameAnimation* shared = GamePlayCache::getInstance()->createAnimationCopy(monster->animation);
    if (shared == nullptr) {
        BRISK_LOG_WARN("MonsterView: monster \"%s\" has the monsterType %d, which has no animation; not built",
                       monster->name.c_str(), static_cast<std::int32_t>(monster->monsterType));
        return false;
    }
    if (!CopySprite::init(shared)) return false;
    setFlippedX(monster->flipX);
    setFlippedY(monster->flipY);
    // The body was created without a position, so this call also brings it to its starting place.
    setPosition(monster->position, monster->rotation);
    _rotationOrigin = monster->autoOrigin;
    _rotationSpeed = monster->autoSpeed;
    // When the path yields no usable segment, control falls through and the monster may still
    // turn.
    if (monster->motionOn && _path.build(monster->motions, monster->motionTimeFix)) {
        schedule(&MonsterView::motionStep);
        return true;
    }
    _path.clear();
    if (monster->autoRotate) schedule(&MonsterView::rotateStep);
    return true;
}

void MonsterView::setPosition(const brisk::Vec2& point, float rotation) {
    if (b2Body* body = getBody()) {
        // Sprite rotation is in degrees clockwise and the body's angle in radians anticlockwise,
        // hence the minus: 90 degrees becomes about -1.571.
        _world->setTransform(body, {point.x / kPointsPerMetre, point.y / kPointsPerMetre}, -rotation * kRadiansPerDegree);
    }
    CopySprite::setPosition(point.x, point.y);
    setRotation(rotation);
}

// Moves without turning: the body's present angle is passed back unchanged.
void MonsterView::setPosition(float x, float y) {
    if (b2Body* body = getBody()) _world->setTransform(body, {x / kPointsPerMetre, y / kPointsPerMetre}, body->GetAngle());
    CopySprite::setPosition(x, y);
}

// The angle comes from the clock rather than being added up, so it does not drift with the frame
// rate. With speed 30 and origin 10, two seconds give 70 degrees.
void MonsterView::rotateStep(float) {
    const float degrees = _rotationSpeed * currentS + _rotationOrigin;
    setRotation(degrees);
    if (b2Body* body = getBody()) _world->setTransform(body, body->GetPosition(), -degrees * kRadiansPerDegree);
}

void MonsterView::motionStep(float) { motionStepOnce(_path.pathTime(currentS)); }

// When the path gives no finite pose, sprite and body stay where they were.
void MonsterView::motionStepOnce(float t) {
    if (ObjectMotion* motion = _path.evaluateAt(t)) setPosition(motion->getPosition(), motion->getRotation());
}

// Works in the opposite direction to the steps, copying the body's pose to the sprite; the factor
// is -180 / pi.
void MonsterView::update(float) {
    if (b2Body* body = getBody()) {
        CopySprite::setPosition(body->GetPosition().x * kPointsPerMetre, body->GetPosition().y * kPointsPerMetre);
        setRotation(body->GetAngle() * -57.29578f);
    }
}

void MonsterView::onBodyContack(PhysicsLinkValue*) {}

void MonsterView::onExit() {
    if (b2Body* body = getBody()) {
        // The link is cleared first because Box2D reports the end of touching contacts while a
        // body is destroyed, and those reports must not reach this view.
        PhysicsLinkValue::unlinkData(body);
        _world->destroyBody(body);
    }
    _body = nullptr;
    CopySprite::onExit();
}
