#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "physics/ParticleSystem.h"
#include "physics/ParticleSystemSettings.h"

namespace brisk {

// A mouse joint as the game describes it: a spring of a frequency and damping ratio pulling body B
// towards a target. Box2D 2.4 wants stiffness and damping; PhysicsWorld converts.
struct MouseJointSettings {
    b2Body* bodyA = nullptr;  // usually a static body; Box2D needs one, it does not move it
    b2Body* bodyB = nullptr;  // the body that is pulled
    b2Vec2 target{0.0f, 0.0f};
    float maxForce = 0.0f;
    float frequencyHz = 5.0f;
    float dampingRatio = 0.7f;
    bool collideConnected = false;
};

// The physics world of a level: a b2World plus its particle systems, stepped together by one call so
// the particles always see the bodies where they are after the same step.
//
// Bodies, fixtures, shapes, joints and the contact listener are Box2D's own types (box2d() gives the
// world). Go through this class for the calls Box2D's assertions guard, so a mistake costs a log line
// rather than the process:
// - creating bodies, fixtures or joints while the world is locked (inside a contact callback) is
//   refused (queue the creation with runWhenUnlocked instead); destroying bodies or joints and
//   setting transforms there are deferred to the end of the step;
// - positions, angles and velocities that are not finite are refused;
// - polygon fixtures must have 3 to 8 finite vertices (build them with PolygonBuilder).
class PhysicsWorld {
public:
    // Scene points per metre: the one scale between the game's points and the world's metres.
    static constexpr float kPointsPerMetre = 96.0f;
    // The iterations of a level's step (`step`): bodies' velocities and positions, then particles.
    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 8;
    static constexpr int kParticleIterations = 1;

    explicit PhysicsWorld(const b2Vec2& gravity, const ParticleSystemSettings& particles = ParticleSystemSettings());
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Expires when the world is destroyed: whoever keeps pointers into the world (its bodies, particle
    // systems, groups) past their own call checks it before using them.
    std::weak_ptr<const PhysicsWorld> lifetime() const { return lifetime_; }

    b2World& box2d() { return *world_; }
    const b2World& box2d() const { return *world_; }
    // The world's own particle system.
    ParticleSystem& particles() { return *particleSystems_.front(); }
    // A further particle system in the same world, stepped with it and destroyed with it.
    ParticleSystem* addParticleSystem(const ParticleSystemSettings& settings);
    int particleSystemCount() const { return static_cast<int>(particleSystems_.size()); }
    ParticleSystem* particleSystem(int index) const;

    void setContactListener(b2ContactListener* listener) { world_->SetContactListener(listener); }
    bool isLocked() const { return world_->IsLocked(); }

    // One step of everything: the bodies (velocity and position iterations), then the transforms and
    // destructions deferred during it, then every particle system (particle iterations). A dt that is
    // not positive and finite does nothing.
    void step(float dt, int velocityIterations, int positionIterations, int particleIterations);

    b2Body* createBody(const b2BodyDef& definition);
    b2Fixture* createFixture(b2Body* body, const b2FixtureDef& definition);
    b2Joint* createJoint(const b2JointDef& definition);
    b2MouseJoint* createMouseJoint(const MouseJointSettings& settings);
    // False when refused; true when done or deferred to the end of the running step.
    bool destroyBody(b2Body* body);
    bool destroyJoint(b2Joint* joint);
    bool setTransform(b2Body* body, const b2Vec2& position, float angle);
    bool setLinearVelocity(b2Body* body, const b2Vec2& velocity);
    // Runs the job at once, or (inside a step) after the deferred transforms and destructions of that
    // step, in the order asked: the way to create bodies or joints in answer to a contact.
    void runWhenUnlocked(std::function<void()> job);
    // Refuses a gravity that is not finite. Allowed inside a step (wind zones change it from callbacks).
    bool setGravity(const b2Vec2& gravity);
    // Requests waiting for the end of the running step.
    int pendingCount() const { return static_cast<int>(pending_.size() + jobs_.size()); }

    // Body user data through Box2D 2.4's pointer member.
    static void setUserData(b2Body* body, void* data);
    static void* userData(const b2Body* body);
    template <typename T>
    static T* userDataAs(const b2Body* body) {
        return static_cast<T*>(userData(body));
    }
    // The spring of a mouse joint between two bodies for a frequency and damping ratio.
    static void mouseJointSpring(float frequencyHz, float dampingRatio, const b2Body* bodyA, const b2Body* bodyB,
                                 float* stiffness, float* damping);

private:
    enum class PendingKind { Transform, DestroyJoint, DestroyBody };
    struct Pending {
        PendingKind kind;
        b2Body* body;
        b2Joint* joint;
        b2Vec2 position;
        float angle;
    };

    bool ownsBody(const b2Body* body, const char* what) const;
    void applyPending();
    void applyPendingRequests();

    std::shared_ptr<const PhysicsWorld> lifetime_;
    std::unique_ptr<b2World> world_;
    std::vector<std::unique_ptr<ParticleSystem>> particleSystems_;
    std::vector<Pending> pending_;
    std::vector<std::function<void()>> jobs_;
};

}  // namespace brisk
