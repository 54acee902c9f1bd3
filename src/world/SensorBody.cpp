/*
 * Builds, moves and destroys one static sensor circle in the running level's physics world,
 * turning points into metres on the way in. create() stores the world, the body and a weak
 * lifetime handle together. The other methods reach the body through body(), which answers null
 * once that handle expires, so neither stored pointer is used after the world is gone.
 */
#include "world/SensorBody.h"

#include <box2d/box2d.h>

#include "physics/PhysicsFixture.h"
#include "physics/PhysicsWorld.h"
#include "world/LevelView.h"
#include "world/PhysicsLinkValue.h"

namespace {

constexpr float kPointsPerMetre = brisk::PhysicsWorld::kPointsPerMetre;

}  // namespace

void SensorBody::create(PhysicsLinkValue* link, float radiusPoints, const brisk::Vec2& position) {
    // The old body goes before the level check, so a repeated create() with no level running
    // leaves this object empty.
    destroy();
    if (LevelView::instance == nullptr) return;
    brisk::PhysicsWorld* world = LevelView::instance->getPhysicsWorld();
    b2BodyDef definition;
    definition.type = b2_staticBody;
    definition.position.Set(position.x / kPointsPerMetre, position.y / kPointsPerMetre);
    b2Body* body = world->createBody(definition);
    if (body == nullptr) return;
    b2CircleShape circle;
    circle.m_radius = radiusPoints / kPointsPerMetre;
    b2FixtureDef fixture = brisk::PhysicsFixture::make(&circle, brisk::PhysicsFixture::kSolidGroup);
    fixture.isSensor = true;
    world->createFixture(body, fixture);
    if (link != nullptr) link->linkData(body);
    world_ = world;
    body_ = body;
    lifetime_ = world->lifetime();
}

b2Body* SensorBody::body() const { return lifetime_.expired() ? nullptr : body_; }

void SensorBody::moveTo(const brisk::Vec2& position, bool keepAngle) {
    b2Body* current = body();
    if (current == nullptr) return;
    world_->setTransform(current, {position.x / kPointsPerMetre, position.y / kPointsPerMetre},
                         keepAngle ? current->GetAngle() : 0.0f);
}

void SensorBody::unlink() {
    if (b2Body* current = body()) PhysicsLinkValue::unlinkData(current);
}

void SensorBody::destroy() {
    if (b2Body* current = body()) {
        PhysicsLinkValue::unlinkData(current);
        world_->destroyBody(current);
    }
    // Cleared even when the world is already gone.
    body_ = nullptr;
    world_ = nullptr;
    lifetime_.reset();
}
