/*
 * Drives a wrapper around a Box2D world with steps of a sixtieth of a second and reads the outcome
 * back from Box2D itself. Some tests make their requests between steps and look at the returned
 * value, the log or the body. Others let a ball fall onto a circle and make requests from the
 * contact callback, while the world is locked, then look again once step() has returned. Those
 * tests install the listener first, step until the callback has fired and detach the listener at
 * the end.
 */
#include "physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/base/Assert.h"
#include "engine/base/Log.h"

namespace brisk {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Creates a body and then a fixture, so it must be called outside a step. Box2D clones the shape,
// which lets the local circle go out of scope. A dynamic ball of radius 0.46875 weighs 0.24 * pi *
// 0.2197, about 0.166; a static body has no mass whatever the density.
b2Body* makeCircleBody(PhysicsWorld& world, b2BodyType type, b2Vec2 position, float radius, float restitution,
                       bool sensor = false) {
    b2BodyDef body;
    body.type = type;
    body.position = position;
    b2Body* made = world.createBody(body);
    b2CircleShape circle;
    circle.m_radius = radius;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = 0.24f;
    fixture.friction = 0.4f;
    fixture.restitution = restitution;
    fixture.isSensor = sensor;
    world.createFixture(made, fixture);
    return made;
}

// Runs a function at each begin and end of contact.
class ScriptedListener : public b2ContactListener {
public:
    std::function<void(b2Contact*)> onBegin;
    std::function<void(b2Contact*)> onEnd;
    int begins = 0;
    int ends = 0;
    // Counts before calling the script, so the script sees its own contact counted. Calling an
    // empty std::function would throw, hence the check.
    void BeginContact(b2Contact* contact) override {
        ++begins;
        if (onBegin) onBegin(contact);
    }
    void EndContact(b2Contact* contact) override {
        ++ends;
        if (onEnd) onEnd(contact);
    }
};

class PhysicsWorldTest : public ::testing::Test {
protected:
    PhysicsWorld world{{0.0f, -16.0f}};
};

TEST_F(PhysicsWorldTest, BallBouncesOffStaticCircleWithItsRestitution) {
    makeCircleBody(world, b2_staticBody, {0.0f, 0.0f}, 0.5f, 0.0f);
    // Box2D uses the larger restitution of the two fixtures, so the ground's 0 leaves the ball's
    // 0.8 in force. The ball falls 2.03 before the circles touch and arrives at about sqrt(2 * 16
    // * 2.03) = 8.06.
    b2Body* ball = makeCircleBody(world, b2_dynamicBody, {0.0f, 3.0f}, 0.46875f, 0.8f);
    float impactSpeed = 0.0f;
    float reboundSpeed = 0.0f;
    for (int i = 0; i < 120 && reboundSpeed == 0.0f; ++i) {
        float before = ball->GetLinearVelocity().y;
        world.step(kDt, 8, 8, 1);
        float after = ball->GetLinearVelocity().y;
        // The bounce is the step that starts downwards and ends upwards. The speed read before it
        // lacks that step's own gravity, 16 / 60 = 0.27, which can raise the ratio by about 0.03;
        // the tolerance covers that.
        if (before < 0.0f && after > 0.0f) {
            impactSpeed = -before;
            reboundSpeed = after;
        }
    }
    ASSERT_GT(impactSpeed, 5.0f);
    EXPECT_NEAR(reboundSpeed / impactSpeed, 0.8f, 0.05f);
}

TEST_F(PhysicsWorldTest, SensorReportsBeginAndEndButDoesNotCollide) {
    ScriptedListener listener;
    world.setContactListener(&listener);
    makeCircleBody(world, b2_staticBody, {0.0f, 0.0f}, 0.6f, 0.0f, true);
    b2Body* ball = makeCircleBody(world, b2_dynamicBody, {0.0f, 2.0f}, 0.46875f, 0.8f);
    // Sixty steps are one second of free fall, so the ball ends near y = -6. Had the sensor held
    // it up, it would rest near y = 1.07, the sum of the radii.
    for (int i = 0; i < 60; ++i) world.step(kDt, 8, 8, 1);
    EXPECT_EQ(listener.begins, 1);
    EXPECT_EQ(listener.ends, 1);
    EXPECT_LT(ball->GetPosition().y, -1.5f) << "the ball fell through the sensor";
    EXPECT_LT(ball->GetLinearVelocity().y, -10.0f);
    // The listener is destroyed before the fixture's world, so the world must let go of the
    // pointer first.
    world.setContactListener(nullptr);
}

TEST_F(PhysicsWorldTest, MouseJointConvertsFrequencyAndDampingRatio) {
    b2Body* bucket = makeCircleBody(world, b2_staticBody, {0.0f, 0.0f}, 0.26f, 0.0f, true);
    b2Body* ball = makeCircleBody(world, b2_dynamicBody, {1.0f, 0.0f}, 0.46875f, 0.8f);
    const float mass = ball->GetMass();
    MouseJointSettings settings;
    settings.bodyA = bucket;
    settings.bodyB = ball;
    settings.target = bucket->GetPosition();
    settings.maxForce = 1e9f * mass;
    settings.frequencyHz = 5.0f;
    settings.dampingRatio = 0.0f;
    b2MouseJoint* joint = world.createMouseJoint(settings);
    ASSERT_NE(joint, nullptr);
    // Only the ball has mass, so the spring is that of the ball alone: k = m w^2, c = 2 m zeta w.
    const float omega = 2.0f * b2_pi * 5.0f;
    EXPECT_FLOAT_EQ(joint->GetStiffness(), mass * omega * omega);
    EXPECT_FLOAT_EQ(joint->GetDamping(), 0.0f);
    EXPECT_FLOAT_EQ(joint->GetMaxForce(), 1e9f * mass);
    EXPECT_FALSE(joint->GetCollideConnected());

    // The ratio becomes a damping value when the joint is made, so a new ratio needs a new joint.
    // Here it gives 2 * 0.166 * 0.7 * 31.4, about 7.3.
    world.destroyJoint(joint);
    settings.dampingRatio = 0.7f;
    joint = world.createMouseJoint(settings);
    ASSERT_NE(joint, nullptr);
    EXPECT_FLOAT_EQ(joint->GetDamping(), 2.0f * mass * 0.7f * omega);
}

TEST_F(PhysicsWorldTest, MouseJointPullsBodyToTarget) {
    world.box2d().SetGravity(b2Vec2_zero);
    b2Body* bucket = makeCircleBody(world, b2_staticBody, {0.0f, 0.0f}, 0.26f, 0.0f, true);
    b2Body* ball = makeCircleBody(world, b2_dynamicBody, {1.0f, 0.5f}, 0.46875f, 0.8f);
    MouseJointSettings settings;
    settings.bodyA = bucket;
    settings.bodyB = ball;
    // The joint grabs the body where the target is when it is made: at its centre, then pulls it.
    settings.target = ball->GetPosition();
    settings.maxForce = 1e9f * ball->GetMass();
    settings.frequencyHz = 5.0f;
    settings.dampingRatio = 0.0f;
    b2MouseJoint* joint = world.createMouseJoint(settings);
    ASSERT_NE(joint, nullptr);
    // The grabbed point on the ball stays where it was, so the spring now pulls the ball's centre
    // to the bucket.
    joint->SetTarget(bucket->GetPosition());
    // A 5 Hz spring first reaches its target after a quarter period (0.05 s); allow a few steps.
    float closest = 10.0f;
    // Nine steps are 0.15 s, three quarter periods. The undamped ball swings through the target
    // and out again, so the smallest distance counts, not the last one.
    for (int i = 0; i < 9; ++i) {
        world.step(kDt, 8, 8, 1);
        closest = std::min(closest, ball->GetPosition().Length());
    }
    EXPECT_LT(closest, 0.15f);
}

TEST_F(PhysicsWorldTest, TransformAndDestructionInsideCallbackHappenAfterTheStep) {
    ScriptedListener listener;
    world.setContactListener(&listener);
    b2Body* ground = makeCircleBody(world, b2_staticBody, {0.0f, 0.0f}, 0.5f, 0.0f);
    b2Body* ball = makeCircleBody(world, b2_dynamicBody, {0.0f, 1.2f}, 0.46875f, 0.0f);
    b2Body* other = makeCircleBody(world, b2_dynamicBody, {5.0f, 0.0f}, 0.2f, 0.0f);
    const int bodiesBefore = world.box2d().GetBodyCount();
    bool checkedInside = false;
    listener.onBegin = [&](b2Contact*) {
        if (checkedInside) return;
        checkedInside = true;
        EXPECT_TRUE(world.isLocked());
        const b2Vec2 where = ball->GetPosition();
        EXPECT_TRUE(world.setTransform(ball, {20.0f, 20.0f}, 1.0f));
        EXPECT_TRUE(world.destroyBody(other));
        EXPECT_TRUE(world.destroyBody(other)) << "a second request for the same body is absorbed";
        EXPECT_EQ(ball->GetPosition(), where) << "the transform waits for the end of the step";
        // One transform and one destruction are waiting; the repeated destroyBody returned true
        // without adding an entry.
        EXPECT_EQ(world.pendingCount(), 2);
        LogCapture log;
        b2BodyDef body;
        EXPECT_EQ(world.createBody(body), nullptr);
        b2DistanceJointDef joint;
        // Initialize fills in the definition without changing the world, so it may run inside a
        // step. Creation itself is refused with null, not queued.
        joint.Initialize(ground, ball, ground->GetPosition(), ball->GetPosition());
        EXPECT_EQ(world.createJoint(joint), nullptr);
        EXPECT_TRUE(log.contains("refused inside a step"));
    };
    for (int i = 0; i < 60 && !checkedInside; ++i) world.step(kDt, 8, 8, 1);
    ASSERT_TRUE(checkedInside);
    EXPECT_EQ(world.pendingCount(), 0);
    // The move is applied after the step has integrated the ball and the loop then stops, so the
    // position is exact, with no gravity mixed in.
    EXPECT_EQ(ball->GetPosition(), b2Vec2(20.0f, 20.0f));
    EXPECT_FLOAT_EQ(ball->GetAngle(), 1.0f);
    EXPECT_EQ(world.box2d().GetBodyCount(), bodiesBefore - 1);
    world.setContactListener(nullptr);
}

TEST_F(PhysicsWorldTest, JobsQueuedInsideCallbackRunAfterTheDeferredRequests) {
    ScriptedListener listener;
    world.setContactListener(&listener);
    makeCircleBody(world, b2_staticBody, {0.0f, 0.0f}, 0.5f, 0.0f);
    b2Body* ball = makeCircleBody(world, b2_dynamicBody, {0.0f, 1.2f}, 0.46875f, 0.0f);
    b2Body* created = nullptr;
    b2Vec2 ballWhenJobRan;
    bool queued = false;
    listener.onBegin = [&](b2Contact*) {
        if (queued) return;
        queued = true;
        world.setTransform(ball, {7.0f, 7.0f}, 0.0f);
        // The job runs after this callback has returned. It refers to locals of the test, not of
        // the callback, so they are still alive then. The world is unlocked by that time, which is
        // why createBody works here.
        world.runWhenUnlocked([&] {
            ballWhenJobRan = ball->GetPosition();
            b2BodyDef definition;
            definition.position = {-3.0f, 0.0f};
            created = world.createBody(definition);
        });
        EXPECT_EQ(created, nullptr);
    };
    for (int i = 0; i < 60 && !queued; ++i) world.step(kDt, 8, 8, 1);
    ASSERT_TRUE(queued);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetPosition(), b2Vec2(-3.0f, 0.0f));
    EXPECT_EQ(ballWhenJobRan, b2Vec2(7.0f, 7.0f));
    EXPECT_EQ(world.pendingCount(), 0);
    // Outside a step the job runs at once.
    bool ran = false;
    world.runWhenUnlocked([&] { ran = true; });
    EXPECT_TRUE(ran);
    world.setContactListener(nullptr);
}

TEST_F(PhysicsWorldTest, GravityThatIsNotFiniteIsRefused) {
    EXPECT_TRUE(world.setGravity({1.0f, -4.0f}));
    EXPECT_FALSE(world.setGravity({kNaN, -4.0f}));
    EXPECT_EQ(world.box2d().GetGravity(), b2Vec2(1.0f, -4.0f));
}

TEST_F(PhysicsWorldTest, JointDestroyedInsideCallbackGoesBeforeItsBody) {
    ScriptedListener listener;
    world.setContactListener(&listener);
    b2Body* ground = makeCircleBody(world, b2_staticBody, {0.0f, 0.0f}, 0.5f, 0.0f);
    b2Body* ball = makeCircleBody(world, b2_dynamicBody, {0.0f, 1.2f}, 0.46875f, 0.0f);
    b2Body* anchor = makeCircleBody(world, b2_staticBody, {3.0f, 3.0f}, 0.1f, 0.0f, true);
    b2DistanceJointDef rope;
    rope.Initialize(anchor, ball, anchor->GetPosition(), ball->GetPosition());
    // Initialize fixes the allowed length at the present distance, about 3.5, which would act as a
    // rigid rod. The higher maximum lets the ball drop onto the ground.
    rope.maxLength = 10.0f;
    b2Joint* joint = world.createJoint(rope);
    ASSERT_NE(joint, nullptr);
    bool done = false;
    listener.onBegin = [&](b2Contact* contact) {
        if (done || contact->GetFixtureA()->GetBody() != ground) return;
        done = true;
        // Box2D destroys the attached joints along with a body, which would leave the joint
        // request below with a dangling pointer. The joint therefore has to go first, although the
        // body is asked for first.
        EXPECT_TRUE(world.destroyBody(ball));
        EXPECT_TRUE(world.destroyJoint(joint));
    };
    for (int i = 0; i < 60 && !done; ++i) world.step(kDt, 8, 8, 1);
    ASSERT_TRUE(done);
    EXPECT_EQ(world.box2d().GetJointCount(), 0);
    EXPECT_EQ(world.box2d().GetBodyCount(), 2);
    world.setContactListener(nullptr);
}

TEST_F(PhysicsWorldTest, ValuesThatAreNotFiniteAreRefused) {
    LogCapture log;
    b2BodyDef body;
    body.type = b2_dynamicBody;
    body.position = {kNaN, 0.0f};
    EXPECT_EQ(world.createBody(body), nullptr);
    body.position = {0.0f, 0.0f};
    body.linearVelocity = {0.0f, std::numeric_limits<float>::infinity()};
    EXPECT_EQ(world.createBody(body), nullptr);
    b2Body* ball = makeCircleBody(world, b2_dynamicBody, {0.0f, 0.0f}, 0.5f, 0.0f);
    EXPECT_FALSE(world.setTransform(ball, {kNaN, 1.0f}, 0.0f));
    // A bad angle rejects the whole transform, good position included, as the unchanged position
    // below confirms.
    EXPECT_FALSE(world.setTransform(ball, {1.0f, 1.0f}, kNaN));
    EXPECT_FALSE(world.setLinearVelocity(ball, {1.0f, kNaN}));
    EXPECT_EQ(ball->GetPosition(), b2Vec2(0.0f, 0.0f));
    EXPECT_TRUE(world.setLinearVelocity(ball, {1.0f, 2.0f}));
    EXPECT_EQ(ball->GetLinearVelocity(), b2Vec2(1.0f, 2.0f));
    EXPECT_TRUE(log.contains("not finite"));
    // A fixture without a shape, or with a polygon that was never set, would abort inside Box2D.
    b2FixtureDef fixture;
    EXPECT_EQ(world.createFixture(ball, fixture), nullptr);
    // A default polygon has no vertices, so a shape pointer that is not null is not enough.
    b2PolygonShape unset;
    fixture.shape = &unset;
    EXPECT_EQ(world.createFixture(ball, fixture), nullptr);
    EXPECT_EQ(world.createFixture(nullptr, fixture), nullptr);
}

TEST_F(PhysicsWorldTest, StepOfNoTimeDoesNothing) {
    b2Body* ball = makeCircleBody(world, b2_dynamicBody, {0.0f, 0.0f}, 0.5f, 0.0f);
    // NaN makes dt <= 0 false, so that check alone would let it through. A real step would leave a
    // y velocity of -16 / 60.
    for (float dt : {0.0f, -kDt, kNaN}) world.step(dt, 8, 8, 1);
    EXPECT_EQ(ball->GetPosition(), b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(ball->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
}

TEST_F(PhysicsWorldTest, UserDataGoesThroughThePointerMember) {
    b2Body* ball = makeCircleBody(world, b2_dynamicBody, {0.0f, 0.0f}, 0.5f, 0.0f);
    int link = 42;
    EXPECT_EQ(PhysicsWorld::userData(ball), nullptr);
    // The address is stored as an integer and nothing is copied, so link must live as long as the
    // body's user data is read.
    PhysicsWorld::setUserData(ball, &link);
    EXPECT_EQ(ball->GetUserData().pointer, reinterpret_cast<std::uintptr_t>(&link));
    EXPECT_EQ(PhysicsWorld::userDataAs<int>(ball), &link);
    PhysicsWorld::setUserData(ball, nullptr);
    EXPECT_EQ(PhysicsWorld::userData(ball), nullptr);
}

TEST_F(PhysicsWorldTest, BodiesOfAnotherWorldAreRefused) {
    PhysicsWorld otherWorld{{0.0f, -10.0f}};
    b2Body* stranger = makeCircleBody(otherWorld, b2_dynamicBody, {0.0f, 0.0f}, 0.5f, 0.0f);
    AssertCapture misuse;
    // Misuse is reported through an assertion, not just the false result, and the capture collects
    // its message.
    EXPECT_FALSE(world.destroyBody(stranger));
    EXPECT_FALSE(world.setTransform(stranger, {1.0f, 1.0f}, 0.0f));
    EXPECT_EQ(otherWorld.box2d().GetBodyCount(), 1);
    EXPECT_TRUE(misuse.contains("another world"));
}

}  // namespace
}  // namespace brisk
