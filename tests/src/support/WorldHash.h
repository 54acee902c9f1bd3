#pragma once

#include <cstdint>

#include "physics/ParticleSystem.h"
#include "physics/PhysicsWorld.h"
#include "world/BallView.h"
#include "world/GamePlayView.h"

namespace testsupport {

// A hash of a gameplay world, bit for bit: every body's position, angle and velocity, every particle's
// position and velocity in every particle system, the ball's state and place, and the view's place (the
// camera). Two runs that hash alike moved alike.
inline std::uint64_t worldHash(const GamePlayView* view) {
    std::uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    if (view == nullptr) return hash;
    for (const b2Body* body = view->getPhysicsWorld()->box2d().GetBodyList(); body != nullptr; body = body->GetNext()) {
        const b2Vec2 p = body->GetPosition();
        const float angle = body->GetAngle();
        const b2Vec2 v = body->GetLinearVelocity();
        mix(&p, sizeof p);
        mix(&angle, sizeof angle);
        mix(&v, sizeof v);
    }
    const brisk::PhysicsWorld& world = *view->getPhysicsWorld();
    for (int system = 0; system < world.particleSystemCount(); ++system) {
        const brisk::ParticleSystem* particles = world.particleSystem(system);
        const int count = particles->particleCount();
        mix(&count, sizeof count);
        mix(particles->positions(), sizeof(b2Vec2) * static_cast<std::size_t>(count));
        mix(particles->velocities(), sizeof(b2Vec2) * static_cast<std::size_t>(count));
    }
    if (const BallView* b = view->getBallView()) {
        const std::uint8_t state[] = {b->isDying(), b->isHeld(), b->isShieldOn(), b->isVisible(), b->isIgnoringLastBucket()};
        mix(state, sizeof state);
        const brisk::Vec2 at = b->position();
        mix(&at, sizeof at);
    }
    const brisk::Vec2 camera = view->position();
    mix(&camera, sizeof camera);
    return hash;
}

}  // namespace testsupport
