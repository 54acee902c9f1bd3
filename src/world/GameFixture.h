#pragma once

#include <box2d/box2d.h>

// The fixture of every body the gameplay world makes: all of them collide with everything (one
// category, every mask bit), so a view only chooses its shape, whether it is a sensor, its material and
// its collision group (bodies sharing a negative group never collide with each other).
struct GameFixture {
    static b2FixtureDef make(const b2Shape* shape, bool sensor, float density, float friction, float restitution,
                             int16 group);
};
