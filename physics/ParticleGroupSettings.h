#pragma once

#include <box2d/box2d.h>

#include <cstdint>

#include "physics/ParticleColour.h"

namespace brisk {

// What a particle group is made from: the shape is filled with particles on a square lattice.
struct ParticleGroupSettings {
    std::uint32_t particleFlags = 0;  // ParticleFlag bits for every particle
    std::uint32_t groupFlags = 0;     // ParticleGroupFlag bits
    // Circle, polygon or edge (an edge gives a row of particles along it). Not owned; copied.
    const b2Shape* shape = nullptr;
    b2Vec2 position{0.0f, 0.0f};  // world position of the shape's origin, metres
    float angle = 0.0f;           // radians
    b2Vec2 linearVelocity{0.0f, 0.0f};
    float angularVelocity = 0.0f;  // radians per second, about `position`
    ParticleColour colour;
    // Scales the spring and elastic constraints made inside the group.
    float strength = 1.0f;
    // Lattice spacing in metres; 0 takes the system's default (0.75 x diameter).
    float stride = 0.0f;
    // Seconds each particle lives; 0 or less means for ever.
    float lifetime = 0.0f;
    void* userData = nullptr;
};

// A single particle.
struct ParticleSettings {
    std::uint32_t flags = 0;
    b2Vec2 position{0.0f, 0.0f};
    b2Vec2 velocity{0.0f, 0.0f};
    ParticleColour colour;
    float lifetime = 0.0f;
};

}  // namespace brisk
