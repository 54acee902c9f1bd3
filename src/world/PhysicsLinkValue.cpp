/*
 * Stores a link pointer in a physics body's user data, clears it and reads it back; a null body is
 * tolerated throughout.
 */
#include "world/PhysicsLinkValue.h"

#include "physics/PhysicsWorld.h"

void PhysicsLinkValue::linkData(b2Body* body) {
    if (body != nullptr) brisk::PhysicsWorld::setUserData(body, this);
}

void PhysicsLinkValue::unlinkData(b2Body* body) {
    if (body != nullptr) brisk::PhysicsWorld::setUserData(body, nullptr);
}

PhysicsLinkValue* PhysicsLinkValue::linkOf(const b2Body* body) {
    return body == nullptr ? nullptr : brisk::PhysicsWorld::userDataAs<PhysicsLinkValue>(body);
}
