#pragma once

#include <box2d/box2d.h>

// The level world's contact listener: hands the start and end of every contact between two linked
// bodies to both links, fixture A's first. A contact in which either body carries no link reaches
// nobody. Runs inside the world step.
class PhysicsListener : public b2ContactListener {
public:
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;
};
