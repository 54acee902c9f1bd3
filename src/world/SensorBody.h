#pragma once

#include <memory>

#include "engine/math/Vec2.h"

class b2Body;
class PhysicsLinkValue;
namespace brisk {
class PhysicsWorld;
}

// The static body of a level object that the ball flies through (food, checkpoint, skill, chest): one
// circle sensor in the live level world, carrying the object's link. It is never used once its world
// is gone, and destroying it clears the link first so no callback reaches a view on its way out.
class SensorBody {
public:

    SensorBody() = default;
    SensorBody(const SensorBody&) = delete;
    SensorBody& operator=(const SensorBody&) = delete;
    ~SensorBody() { destroy(); }

    // A static body at `position` (points) in LevelView::instance's world with one sensor circle of
    // `radiusPoints` (friction 0.2, category 1, mask 0xFFFF, group -2), linked to `link`. Nothing when
    // no level world runs.
    void create(PhysicsLinkValue* link, float radiusPoints, const brisk::Vec2& position);
    // Moves the body to `position` (points) with angle 0, or keeping its angle.
    void moveTo(const brisk::Vec2& position, bool keepAngle);
    // No further contact of the body reaches its link.
    void unlink();
    void destroy();
    b2Body* body() const;

private:
    brisk::PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;
    std::weak_ptr<const brisk::PhysicsWorld> lifetime_;
};
