/*
 * Ties a sprite to a circle body and converts between scene points and metres. Creation loads the
 * frame, then makes the body where the sprite stands. After that the body leads: each visit copies
 * its position and angle to the sprite before drawing, while setPosition moves both. Access to the
 * body goes through getBody, which gives null once the world has expired.
 */
#include "world/PhysicsSprite.h"

#include <box2d/box2d.h>

#include "engine/base/Log.h"
#include "engine/render/FrameCatalog.h"
#include "physics/PhysicsFixture.h"
#include "physics/PhysicsWorld.h"

namespace {
constexpr float kPointsPerMetre = brisk::PhysicsWorld::kPointsPerMetre;
}

PhysicsSprite* PhysicsSprite::create(brisk::ImageFrame* frame, const void* bodyData, brisk::PhysicsWorld* world) {
    PhysicsSprite* sprite = new (std::nothrow) PhysicsSprite();
    if (sprite == nullptr) return nullptr;
    if (!sprite->init(frame, bodyData, world)) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

PhysicsSprite* PhysicsSprite::create(const std::string& frameName, const void* bodyData, brisk::PhysicsWorld* world) {
    return create(brisk::FrameCatalog::shared().frame(frameName), bodyData, world);
}

PhysicsSprite::PhysicsSprite() = default;

bool PhysicsSprite::init(brisk::ImageFrame* frame, const void* bodyData, brisk::PhysicsWorld* world) {
    if (frame == nullptr || !initWithFrame(frame)) return false;
    initBody(bodyData, world);
    return true;
}

void PhysicsSprite::initBody(const void*, brisk::PhysicsWorld* world) {
    // A null world is not a failure: init still succeeds and the result behaves as a plain sprite.
    if (getBody() != nullptr || world == nullptr) return;
    b2BodyDef definition;
    definition.type = b2_dynamicBody;
    definition.position.Set(position().x / kPointsPerMetre, position().y / kPointsPerMetre);
    definition.gravityScale = 1.0f;
    definition.allowSleep = true;
    definition.awake = true;
    definition.enabled = true;
    definition.bullet = false;
    definition.fixedRotation = false;
    _body = world->createBody(definition);
    if (_body == nullptr) return;
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    b2FixtureDef fixture = brisk::PhysicsFixture::make(&circle);
    fixture.density = 0.24f;
    fixture.friction = 0.4f;
    fixture.restitution = 0.8f;
    world->createFixture(_body, fixture);
    _physics = world;
    // Until this is set getBody returns null, so a failed body creation leaves the sprite without
    // one.
    _world = world->lifetime();
}

void PhysicsSprite::setPosition(float x, float y) {
    // The body has to move too, or the next visit would put the sprite back. Its angle is kept.
    if (b2Body* body = getBody()) _physics->setTransform(body, {x / kPointsPerMetre, y / kPointsPerMetre}, body->GetAngle());
    Sprite::setPosition(x, y);
}

void PhysicsSprite::visit(brisk::Renderer* renderer, const brisk::Mat4& parentTransform, std::uint32_t parentFlags) {
    if (b2Body* body = getBody()) {
        const b2Vec2 p = body->GetPosition();
        // The base version is called so that the body's own position is not written back to it as
        // a new transform.
        Sprite::setPosition(p.x * kPointsPerMetre, p.y * kPointsPerMetre);
        // Radians become degrees with the sign reversed: a quarter turn of about 1.5708 gives -90.
        setRotation(-body->GetAngle() * 57.29578f);
    }
    Sprite::visit(renderer, parentTransform, parentFlags);
}
