/*
 * Fills a Box2D fixture definition from the caller's material values and one fixed filter.
 */
#include "world/GameFixture.h"

b2FixtureDef GameFixture::make(const b2Shape* shape, bool sensor, float density, float friction, float restitution,
                               int16 group) {
    b2FixtureDef fixture;
    // Only the pointer is stored: the shape must live until the fixture is created, when Box2D
    // clones it.
    fixture.shape = shape;
    fixture.isSensor = sensor;
    fixture.density = density;
    fixture.friction = friction;
    fixture.restitution = restitution;
    fixture.filter.categoryBits = 1;
    fixture.filter.maskBits = 0xFFFF;
    fixture.filter.groupIndex = group;
    return fixture;
}
