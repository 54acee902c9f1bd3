/*
 * Stands between the game and a b2World: arguments are checked before Box2D sees them, and bodies
 * and particle systems advance together. While the world is locked, creations are refused, whereas
 * destructions and transforms wait in pending_ and jobs wait in jobs_. A step runs Box2D first,
 * then empties both queues, then moves the particles, so particles meet bodies in their final
 * places. Pointers handed out stay owned by the world, and lifetime_ lets their holders notice
 * when it has gone.
 */
#include "physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Assert.h"
#include "engine/base/Log.h"
#include "physics/PolygonBuilder.h"

namespace brisk {

namespace {

bool finite(float v) { return std::isfinite(v); }
bool finite(const b2Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Checks the fields that matter for each shape type; null and unknown types are turned down.
bool usableShape(const b2Shape* shape) {
    if (shape == nullptr) return false;
    if (!finite(shape->m_radius) || shape->m_radius < 0.0f) return false;
    switch (shape->GetType()) {
    case b2Shape::e_circle: {
        const auto* circle = static_cast<const b2CircleShape*>(shape);
        return finite(circle->m_p) && circle->m_radius > 0.0f;
    }
    case b2Shape::e_polygon:
        return PolygonBuilder::usable(*static_cast<const b2PolygonShape*>(shape));
    case b2Shape::e_edge: {
        const auto* edge = static_cast<const b2EdgeShape*>(shape);
        return finite(edge->m_vertex1) && finite(edge->m_vertex2) && finite(edge->m_vertex0) &&
               finite(edge->m_vertex3) && b2DistanceSquared(edge->m_vertex1, edge->m_vertex2) > 0.0f;
    }
    case b2Shape::e_chain: {
        const auto* chain = static_cast<const b2ChainShape*>(shape);
        return chain->m_count >= 2;
    }
    default:
        return false;
    }
}

}  // namespace

// The deleter of lifetime_ does nothing, because the shared pointer does not own this object; it
// exists only so that the weak pointers from lifetime() can expire. Gravity that is not finite is
// replaced before Box2D sees it.
PhysicsWorld::PhysicsWorld(const b2Vec2& gravity, const ParticleSystemSettings& particles)
    : lifetime_(this, [](const PhysicsWorld*) {}),
      world_(std::make_unique<b2World>(finite(gravity) ? gravity : b2Vec2_zero)) {
    if (!finite(gravity)) BRISK_LOG_ERROR("Physics world: gravity is not finite, using zero");
    world_->SetAllowSleeping(true);
    // This first system is the one particles() returns by taking the front, so the list must not
    // be empty while the world lives.
    particleSystems_.push_back(std::make_unique<ParticleSystem>(world_.get(), particles));
}

PhysicsWorld::~PhysicsWorld() {
    // Expires the weak pointers before anything is torn down, so code called during the teardown
    // already sees the world as gone.
    lifetime_.reset();
    // Particles first: they may refer to the world while they go.
    particleSystems_.clear();
    world_.reset();
}

// Each system sits in its own heap allocation, so the returned pointer survives later growth of
// the list.
ParticleSystem* PhysicsWorld::addParticleSystem(const ParticleSystemSettings& settings) {
    particleSystems_.push_back(std::make_unique<ParticleSystem>(world_.get(), settings));
    return particleSystems_.back().get();
}

ParticleSystem* PhysicsWorld::particleSystem(int index) const {
    if (index < 0 || index >= particleSystemCount()) return nullptr;
    return particleSystems_[static_cast<std::size_t>(index)].get();
}

void PhysicsWorld::step(float dt, int velocityIterations, int positionIterations, int particleIterations) {
    // Written as a negated comparison so that NaN is caught as well: NaN > 0 is false. Infinity
    // passes the first test and is caught by the second.
    if (!(dt > 0.0f) || !finite(dt)) return;
    if (world_->IsLocked()) {
        BRISK_LOG_ERROR("Physics world: step refused inside a step");
        return;
    }
    world_->Step(dt, velocityIterations, positionIterations);
    // Box2D has released its lock by now, so the queued destructions and moves can be carried out
    // before the particles look at the bodies.
    applyPending();
    for (auto& system : particleSystems_) system->step(dt, particleIterations);
}

// Reads the body's world pointer, so the body must not have been destroyed yet.
bool PhysicsWorld::ownsBody(const b2Body* body, const char* what) const {
    if (body == nullptr) {
        BRISK_LOG_WARN("Physics world: %s of a null body refused", what);
        return false;
    }
    if (!BRISK_ASSERT(body->GetWorld() == world_.get(), "Physics world: %s of a body of another world refused", what))
        return false;
    return true;
}

b2Body* PhysicsWorld::createBody(const b2BodyDef& definition) {
    if (world_->IsLocked()) {
        BRISK_LOG_ERROR("Physics world: body creation refused inside a step (create it after the step)");
        return nullptr;
    }
    if (!finite(definition.position) || !finite(definition.angle) || !finite(definition.linearVelocity) ||
        !finite(definition.angularVelocity) || !finite(definition.gravityScale) ||
        !finite(definition.linearDamping) || !finite(definition.angularDamping)) {
        BRISK_LOG_WARN("Physics world: body with a position, angle or velocity that is not finite refused");
        return nullptr;
    }
    return world_->CreateBody(&definition);
}

// Box2D clones the shape when the fixture is made, so callers may pass a shape that lives on their
// stack.
b2Fixture* PhysicsWorld::createFixture(b2Body* body, const b2FixtureDef& definition) {
    if (!ownsBody(body, "fixture creation")) return nullptr;
    if (world_->IsLocked()) {
        BRISK_LOG_ERROR("Physics world: fixture creation refused inside a step");
        return nullptr;
    }
    if (!usableShape(definition.shape)) {
        BRISK_LOG_WARN("Physics world: fixture with a missing or invalid shape refused");
        return nullptr;
    }
    if (!finite(definition.density) || definition.density < 0.0f || !finite(definition.friction) ||
        !finite(definition.restitution)) {
        BRISK_LOG_WARN("Physics world: fixture with a density, friction or restitution that is not usable refused");
        return nullptr;
    }
    return body->CreateFixture(&definition);
}

b2Joint* PhysicsWorld::createJoint(const b2JointDef& definition) {
    if (world_->IsLocked()) {
        BRISK_LOG_ERROR("Physics world: joint creation refused inside a step (create it after the step)");
        return nullptr;
    }
    if (!ownsBody(definition.bodyA, "joint creation") || !ownsBody(definition.bodyB, "joint creation")) return nullptr;
    if (definition.bodyA == definition.bodyB) {
        BRISK_LOG_WARN("Physics world: joint of a body with itself refused");
        return nullptr;
    }
    return world_->CreateJoint(&definition);
}

// Works from the bodies' present masses, so call it after their fixtures are attached. With a
// static body A and a body B of 1 kg, 5 Hz and a ratio of 0.7, the angular frequency is 31.4, the
// stiffness 31.4 squared or about 987, and the damping 2 x 0.7 x 31.4 or about 44.
void PhysicsWorld::mouseJointSpring(float frequencyHz, float dampingRatio, const b2Body* bodyA, const b2Body* bodyB,
                                    float* stiffness, float* damping) {
    b2LinearStiffness(*stiffness, *damping, frequencyHz, dampingRatio, bodyA, bodyB);
}

b2MouseJoint* PhysicsWorld::createMouseJoint(const MouseJointSettings& settings) {
    if (!finite(settings.target) || !finite(settings.maxForce) || settings.maxForce < 0.0f ||
        !finite(settings.frequencyHz) || settings.frequencyHz < 0.0f || !finite(settings.dampingRatio) ||
        settings.dampingRatio < 0.0f) {
        BRISK_LOG_WARN("Physics world: mouse joint with a target, force, frequency or ratio that is not usable refused");
        return nullptr;
    }
    // Must come before the spring is worked out, which reads the mass of both bodies; createJoint
    // repeats this check and adds the one for the lock.
    if (!ownsBody(settings.bodyA, "mouse joint") || !ownsBody(settings.bodyB, "mouse joint")) return nullptr;
    b2MouseJointDef definition;
    definition.bodyA = settings.bodyA;
    definition.bodyB = settings.bodyB;
    definition.collideConnected = settings.collideConnected;
    definition.target = settings.target;
    definition.maxForce = settings.maxForce;
    mouseJointSpring(settings.frequencyHz, settings.dampingRatio, settings.bodyA, settings.bodyB,
                     &definition.stiffness, &definition.damping);
    return static_cast<b2MouseJoint*>(createJoint(definition));
}

bool PhysicsWorld::destroyBody(b2Body* body) {
    if (!ownsBody(body, "destruction")) return false;
    if (world_->IsLocked()) {
        // Two contacts in one step may both ask for the same body to go, and queueing it twice
        // would destroy it twice. The repeat still returns true.
        bool queued = std::any_of(pending_.begin(), pending_.end(), [body](const Pending& p) {
            return p.kind == PendingKind::DestroyBody && p.body == body;
        });
        if (!queued) pending_.push_back({PendingKind::DestroyBody, body, nullptr, b2Vec2_zero, 0.0f});
        return true;
    }
    world_->DestroyBody(body);
    return true;
}

bool PhysicsWorld::destroyJoint(b2Joint* joint) {
    if (joint == nullptr) {
        BRISK_LOG_WARN("Physics world: destruction of a null joint refused");
        return false;
    }
    if (world_->IsLocked()) {
        bool queued = std::any_of(pending_.begin(), pending_.end(), [joint](const Pending& p) {
            return p.kind == PendingKind::DestroyJoint && p.joint == joint;
        });
        if (!queued) pending_.push_back({PendingKind::DestroyJoint, nullptr, joint, b2Vec2_zero, 0.0f});
        return true;
    }
    world_->DestroyJoint(joint);
    return true;
}

bool PhysicsWorld::setTransform(b2Body* body, const b2Vec2& position, float angle) {
    if (!ownsBody(body, "transform")) return false;
    if (!finite(position) || !finite(angle)) {
        BRISK_LOG_WARN("Physics world: transform that is not finite refused");
        return false;
    }
    if (world_->IsLocked()) {
        // Repeated moves of one body are all kept and applied in the order asked, so the last one
        // wins.
        pending_.push_back({PendingKind::Transform, body, nullptr, position, angle});
        return true;
    }
    body->SetTransform(position, angle);
    return true;
}

bool PhysicsWorld::setLinearVelocity(b2Body* body, const b2Vec2& velocity) {
    if (!ownsBody(body, "velocity")) return false;
    if (!finite(velocity)) {
        BRISK_LOG_WARN("Physics world: velocity that is not finite refused");
        return false;
    }
    // Box2D allows a velocity change while it is locked, so nothing is queued here.
    body->SetLinearVelocity(velocity);
    return true;
}

void PhysicsWorld::runWhenUnlocked(std::function<void()> job) {
    if (!job) return;
    if (world_->IsLocked()) {
        // Whatever the job captures must live until the running step has ended.
        jobs_.push_back(std::move(job));
        return;
    }
    job();
}

bool PhysicsWorld::setGravity(const b2Vec2& gravity) {
    if (!finite(gravity)) {
        BRISK_LOG_WARN("Physics world: gravity that is not finite refused");
        return false;
    }
    world_->SetGravity(gravity);
    return true;
}

void PhysicsWorld::applyPending() {
    applyPendingRequests();
    // Jobs may queue nothing more (the world is unlocked now, so their calls act at once).
    std::vector<std::function<void()>> jobs;
    // The queue is emptied before the first job runs, so a job that starts a step of its own does
    // not alter the list being walked.
    jobs.swap(jobs_);
    for (auto& job : jobs) job();
}

// Carries out the requests by kind, whatever order they came in. If callbacks asked for a move of
// A, the destruction of B and a move of B, then A is moved, B's move is skipped and B is
// destroyed.
void PhysicsWorld::applyPendingRequests() {
    if (pending_.empty()) return;
    std::vector<Pending> requests;
    requests.swap(pending_);
    // Transforms of bodies that are about to go are dropped; joints go before bodies, because a body's
    // destruction takes its joints with it.
    auto bodyDoomed = [&requests](const b2Body* body) {
        return std::any_of(requests.begin(), requests.end(), [body](const Pending& p) {
            return p.kind == PendingKind::DestroyBody && p.body == body;
        });
    };
    for (const Pending& p : requests) {
        if (p.kind == PendingKind::Transform && !bodyDoomed(p.body)) p.body->SetTransform(p.position, p.angle);
    }
    for (const Pending& p : requests) {
        if (p.kind != PendingKind::DestroyJoint) continue;
        // A joint whose body is doomed would go with the body anyway; destroying it first is the same.
        world_->DestroyJoint(p.joint);
    }
    for (const Pending& p : requests) {
        if (p.kind == PendingKind::DestroyBody) world_->DestroyBody(p.body);
    }
}

void PhysicsWorld::setUserData(b2Body* body, void* data) {
    if (body != nullptr) body->GetUserData().pointer = reinterpret_cast<std::uintptr_t>(data);
}

void* PhysicsWorld::userData(const b2Body* body) {
    if (body == nullptr) return nullptr;
    return reinterpret_cast<void*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

}  // namespace brisk
