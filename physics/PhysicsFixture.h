#pragma once

#include <cstdint>

#include <box2d/box2d.h>

namespace brisk {

// The fixture definition every body of a level starts from: one category that collides with every mask
// bit, so a body only chooses its shape, whether it is a sensor, its material and its collision group.
// Fixtures sharing a negative group never collide with each other.
class PhysicsFixture {
public:
    static constexpr std::int16_t kNoGroup = 0;
    // The ball's own bodies.
    static constexpr std::int16_t kBallGroup = -1;
    // The level's fixed bodies: buckets, monsters, sensors and bounds.
    static constexpr std::int16_t kSolidGroup = -2;
    static constexpr std::uint16_t kCategory = 0x0001;
    static constexpr std::uint16_t kEveryCategory = 0xFFFF;

    // The default definition to edit: `shape` in `group`, solid (not a sensor), Box2D's default material
    // (density 0, friction 0.2, restitution 0).
    static b2FixtureDef make(const b2Shape* shape, std::int16_t group = kNoGroup);
};

}  // namespace brisk
