/*
 * Checks the particle simulation against values worked out by hand: lattice filling, free fall,
 * the speed limit, collisions with bodies, impulses, destruction, lifetimes, refused input and
 * damping. Most tests use a fixture that owns a world, keeps a reference to its ParticleSystem and
 * offers helpers to place discs and boxes, advance time and average velocities. A typical test
 * creates groups, steps, then reads the position and velocity buffers through the group's index
 * range. Steps last 1/60 s, so lifetimes and speeds convert directly into step counts. Ranges have
 * to be read again after steps or destruction, because both can move them.
 */
#include "physics/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/Assert.h"
#include "engine/base/Log.h"
#include "physics/PhysicsWorld.h"
#include "physics/SampleScenes.h"

namespace brisk {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The level's world: gravity (0, -16), particles of radius 1/30 m with density 0.4 and gravity scale 0.2.
class ParticleSystemTest : public ::testing::Test {
protected:
    PhysicsWorld world{SampleScenes::levelGravity(), SampleScenes::levelParticleSettings()};
    // Members are initialised in the order they are declared, so world must stay above this
    // reference.
    ParticleSystem& particles = world.particles();

    void step(int count) {
        for (int i = 0; i < count; ++i) world.step(kDt, 8, 8, 1);
    }
    // The circle lives only inside this helper, so the group may use the shape during createGroup
    // but not later. The result can be null, for instance when the system is full, and callers
    // that need the group check for that.
    ParticleGroup* disc(b2Vec2 centre, float radius = 0.5f, std::uint32_t particleFlags = 0, float lifetime = 0.0f) {
        b2CircleShape circle;
        circle.m_radius = radius;
        ParticleGroupSettings settings;
        settings.particleFlags = particleFlags;
        settings.groupFlags = kParticleGroupSolid;
        settings.shape = &circle;
        settings.position = centre;
        settings.lifetime = lifetime;
        return particles.createGroup(settings);
    }
    b2Body* staticBox(b2Vec2 centre, float halfWidth, float halfHeight) {
        // A b2BodyDef describes a static body unless its type is changed, which is why no type is
        // set here.
        b2BodyDef definition;
        definition.position = centre;
        b2Body* body = world.createBody(definition);
        b2PolygonShape box;
        box.SetAsBox(halfWidth, halfHeight);
        b2FixtureDef fixture;
        fixture.shape = &box;
        world.createFixture(body, fixture);
        return body;
    }
    b2Vec2 meanVelocity(const ParticleGroup* group) const {
        b2Vec2 sum = b2Vec2_zero;
        for (int i = group->firstIndex(); i < group->lastIndex(); ++i) sum += particles.velocities()[i];
        // Divides by the particle count, so the group must not be empty.
        return (1.0f / static_cast<float>(group->particleCount())) * sum;
    }
};

TEST_F(ParticleSystemTest, HalfMetreDiscAtDefaultStrideHoldsTheLatticePointsInsideIt) {
    ParticleGroup* group = disc({3.0f, 4.0f});
    ASSERT_NE(group, nullptr);
    // The radius is 1/30 m, so the diameter is about 0.0667 m and the stride is three quarters of
    // that.
    EXPECT_FLOAT_EQ(particles.defaultStride(), 0.05f);
    // Lattice points sit at half-stride offsets, ((i + 1/2) s, (j + 1/2) s); count those within 0.5 m.
    int expected = 0;
    // Indices from -12 to 11 give offsets from -0.575 to 0.575 m, which goes past the 0.5 m radius
    // on every side, so no lattice point inside the disc is missed.
    for (int i = -12; i < 12; ++i) {
        for (int j = -12; j < 12; ++j) {
            double x = (i + 0.5) * 0.05, y = (j + 0.5) * 0.05;
            if (x * x + y * y <= 0.25) ++expected;
        }
    }
    EXPECT_EQ(group->particleCount(), expected);
    // A cross-check by area: pi x 0.25 / 0.0025 is about 314. The tolerance covers the points
    // gained or lost along the rim.
    EXPECT_NEAR(group->particleCount(), 314, 10);
    EXPECT_EQ(group->firstIndex(), 0);
    EXPECT_EQ(particles.particleCount(), expected);
    for (int i = group->firstIndex(); i < group->lastIndex(); ++i) {
        EXPECT_LE(b2Distance(particles.positions()[i], {3.0f, 4.0f}), 0.5f);
        EXPECT_EQ(particles.groupOf(i), group);
    }
    // Mass of one particle: density x stride squared.
    EXPECT_FLOAT_EQ(particles.particleMass(), 0.4f * 0.05f * 0.05f);
}

TEST_F(ParticleSystemTest, FallsUnderWorldGravityTimesItsGravityScale) {
    ParticleGroup* group = disc({0.0f, 50.0f});
    ASSERT_NE(group, nullptr);
    // 30 steps are 0.5 s, so the expected speed is 16 x 0.2 x 0.5 = 1.6 m/s downwards.
    step(30);
    // Pushes between particles cancel out, so the group's mean velocity is that of free fall.
    EXPECT_NEAR(meanVelocity(group).y, -16.0f * 0.2f * 0.5f, 1e-3f);
    EXPECT_NEAR(meanVelocity(group).x, 0.0f, 1e-4f);
    // With the scale at zero the group must keep the speed it has: gravity stops adding to it, but
    // nothing brakes it.
    particles.setGravityScale(0.0f);
    const b2Vec2 before = meanVelocity(group);
    step(10);
    EXPECT_NEAR(meanVelocity(group).y, before.y, 1e-4f);
}

TEST_F(ParticleSystemTest, SpeedIsLimitedToAboutOneDiameterPerStep) {
    // At scale 5 the pull is 80 m/s², which over one second would give 80 m/s. The limit is one
    // diameter per step, 0.0667 x 60 = 4 m/s, so the group reaches it early and stays there.
    particles.setGravityScale(5.0f);
    ParticleGroup* group = disc({0.0f, 50.0f});
    ASSERT_NE(group, nullptr);
    step(60);
    const float limit = particles.diameter() / kDt;
    for (int i = 0; i < particles.particleCount(); ++i) {
        // The factor leaves room for float rounding only. The check of the mean below shows that
        // the particles really are at the limit and not merely under it.
        EXPECT_LE(b2Vec2(particles.velocities()[i]).Length(), limit * 1.0001f);
    }
    EXPECT_NEAR(meanVelocity(group).y, -limit, 0.05f * limit);
}

TEST_F(ParticleSystemTest, DiscRestsOnStaticPolygonsWithoutPassingThrough) {
    // Liquid spreads, so the floor has walls: three static boxes, the inside 1.1 m wide, floor at y = 0.
    staticBox({0.0f, -0.5f}, 2.0f, 0.5f);
    // This wall's inner face is at -0.8 + 0.25 = -0.55 and the other one's at 0.55, which is where
    // the bound on widest comes from.
    staticBox({-0.8f, 1.5f}, 0.25f, 1.5f);
    staticBox({0.8f, 1.5f}, 0.25f, 1.5f);
    ParticleGroup* group = disc({0.0f, 1.0f});
    ASSERT_NE(group, nullptr);
    const int count = group->particleCount();
    const float radius = particles.radius();
    float lowest = 1.0f, widest = 0.0f;
    // The extremes are gathered after every single step, so a particle that slips into a wall and
    // comes back out is caught as well.
    for (int s = 0; s < 600; ++s) {
        step(1);
        for (int i = 0; i < particles.particleCount(); ++i) {
            lowest = std::min(lowest, particles.positions()[i].y);
            widest = std::max(widest, std::fabs(particles.positions()[i].x));
        }
    }
    EXPECT_EQ(group->particleCount(), count);
    EXPECT_GT(lowest, 0.0f) << "a particle centre went below the floor";
    EXPECT_LT(widest, 0.55f) << "a particle centre went into a wall";
    // These two values describe only the final state, after 10 s, when the liquid should have
    // settled. The extremes above cover the whole fall.
    float fastest = 0.0f, settledLowest = 1.0f;
    for (int i = 0; i < particles.particleCount(); ++i) {
        fastest = std::max(fastest, b2Vec2(particles.velocities()[i]).Length());
        settledLowest = std::min(settledLowest, particles.positions()[i].y);
    }
    EXPECT_LT(fastest, 0.1f) << "the pool should have come to rest";
    EXPECT_GT(settledLowest, 0.5f * radius) << "resting particles sit on the floor, not in it";
}

TEST_F(ParticleSystemTest, FastParticlesDoNotTunnelThroughThinStaticShapes) {
    // A thin slab and a small circle in the way of particles at the speed limit.
    staticBox({0.0f, 0.0f}, 2.0f, 0.01f);
    // At this scale the particles reach 4 m/s within two steps. They then move about 0.067 m per
    // step, more than three times the slab's thickness of 0.02 m, so a check of end positions
    // alone would miss the crossing.
    particles.setGravityScale(10.0f);
    ParticleGroup* group = disc({0.0f, 3.0f}, 0.3f);
    ASSERT_NE(group, nullptr);
    step(240);
    for (int i = 0; i < particles.particleCount(); ++i) {
        const b2Vec2 p = particles.positions()[i];
        // The slab ends at x = 2. Particles that flow over its edge may fall, so only those
        // clearly above it are checked.
        if (std::fabs(p.x) < 1.9f) {
            EXPECT_GT(p.y, 0.0f) << "particle " << i << " crossed the slab";
        }
    }
}

// One obstacle to test: the type selects the shape, and the name becomes the suffix of the
// generated test name.
struct ObstacleCase {
    const char* name;
    b2Shape::Type type;
};

// Combines the world fixture with a test parameter, so each obstacle runs in a world of its own.
class ParticleObstacleTest : public ParticleSystemTest, public ::testing::WithParamInterface<ObstacleCase> {};

// A disc of particles lands on a static circle or a two-sided edge (with its skin radius): no centre
// ends up inside the obstacle, and the ones that land on it stay above it.
TEST_P(ParticleObstacleTest, ParticlesDoNotEnterStaticObstacle) {
    b2BodyDef definition;
    b2Body* body = world.createBody(definition);
    b2CircleShape circle;
    circle.m_radius = 0.8f;
    b2EdgeShape edge;
    edge.SetTwoSided({-3.0f, 0.8f}, {3.0f, 0.8f});
    edge.m_radius = 0.01f;
    b2FixtureDef fixture;
    // The two addresses have different pointer types. Casting one to the base class gives the
    // conditional expression a common type.
    fixture.shape = GetParam().type == b2Shape::e_circle ? static_cast<b2Shape*>(&circle) : &edge;
    world.createFixture(body, fixture);
    particles.setGravityScale(1.0f);
    ASSERT_NE(disc({0.1f, 2.0f}, 0.3f), nullptr);
    for (int s = 0; s < 180; ++s) {
        step(1);
        for (int i = 0; i < particles.particleCount(); ++i) {
            const b2Vec2 p = particles.positions()[i];
            if (GetParam().type == b2Shape::e_circle) {
                // The body stands at the origin, so a particle's distance from the circle's centre
                // is just the length of its position.
                ASSERT_GT(p.Length(), 0.8f) << "step " << s << " particle " << i;
            } else if (std::fabs(p.x) < 2.9f) {
                // The edge runs from -3 to 3. Near its ends particles can spill over, so the
                // height is checked only inside 2.9.
                ASSERT_GT(p.y, 0.8f) << "step " << s << " particle " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ParticleObstacleTest,
                         ::testing::Values(ObstacleCase{"Circle", b2Shape::e_circle},
                                           ObstacleCase{"TwoSidedEdge", b2Shape::e_edge}),
                         [](const ::testing::TestParamInfo<ObstacleCase>& param) { return std::string(param.param.name); });

TEST_F(ParticleSystemTest, StaticBodyMovedOntoParticlesPushesThemOut) {
    particles.setGravityScale(0.0f);
    ParticleGroup* group = disc({0.0f, 0.0f}, 0.3f);
    ASSERT_NE(group, nullptr);
    // The box is created well away from the disc and then placed onto it in one jump. The
    // particles find themselves inside without any contact beforehand, and the box has no velocity
    // to push them with.
    b2Body* monster = staticBox({5.0f, 0.0f}, 0.2f, 0.2f);
    ASSERT_TRUE(world.setTransform(monster, {0.0f, 0.0f}, 0.0f));
    step(1);
    // The ones inside are driven out, at no more than the speed limit.
    const float limit = particles.diameter() / kDt;
    float fastest = 0.0f;
    for (int i = 0; i < particles.particleCount(); ++i) fastest = std::max(fastest, b2Vec2(particles.velocities()[i]).Length());
    // The limit is 4 m/s, so at least one particle must leave at more than 2 m/s. This shows the
    // push is strong, while the next check shows it stays capped.
    EXPECT_GT(fastest, 0.5f * limit);
    EXPECT_LE(fastest, limit * 1.0001f);
    step(29);
    for (int i = 0; i < particles.particleCount(); ++i) {
        const b2Vec2 p = particles.positions()[i];
        // A particle is inside only if both coordinates are within the half size of 0.2. Being
        // close on one axis alone is allowed.
        EXPECT_FALSE(std::fabs(p.x) < 0.2f && std::fabs(p.y) < 0.2f) << "particle " << i << " left inside";
    }
}

TEST_F(ParticleSystemTest, SensorsAreIgnored) {
    b2BodyDef definition;
    b2Body* body = world.createBody(definition);
    b2PolygonShape box;
    // The offset places the box between y = -1 and y = 0, right under the falling disc.
    box.SetAsBox(2.0f, 0.5f, {0.0f, -0.5f}, 0.0f);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.isSensor = true;
    world.createFixture(body, fixture);
    ParticleGroup* group = disc({0.0f, 0.6f}, 0.2f);
    step(120);
    // Below -1 means a particle went through the full height of the sensor. In 2 s, with speed
    // capped at 4 m/s, the disc falls about 5.5 m, far enough for even its top particles.
    for (int i = group->firstIndex(); i < group->lastIndex(); ++i) EXPECT_LT(particles.positions()[i].y, -1.0f);
}

TEST_F(ParticleSystemTest, ParticlesPushADynamicBody) {
    b2BodyDef definition;
    definition.type = b2_dynamicBody;
    definition.position = {0.0f, 0.0f};
    // Gravity is off for the body here and for the particles below, so any speed the body gains
    // must come from the particles that hit it.
    definition.gravityScale = 0.0f;
    b2Body* body = world.createBody(definition);
    b2CircleShape circle;
    circle.m_radius = 0.2f;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = 0.1f;
    world.createFixture(body, fixture);
    particles.setGravityScale(0.0f);
    ParticleGroup* group = disc({-0.8f, 0.0f}, 0.3f);
    ASSERT_NE(group, nullptr);
    // The disc's right side starts at -0.5 and the body's left side at -0.2. At 2 m/s that gap
    // closes in about 9 of the 30 steps.
    for (int i = group->firstIndex(); i < group->lastIndex(); ++i) particles.setParticleVelocity(i, {2.0f, 0.0f});
    step(30);
    EXPECT_GT(body->GetLinearVelocity().x, 0.1f);
}

TEST_F(ParticleSystemTest, ImpulseOnARangeChangesOnlyThatRange) {
    particles.setGravityScale(0.0f);
    ParticleGroup* group = disc({0.0f, 0.0f});
    ASSERT_NE(group, nullptr);
    const int first = group->firstIndex() + 10;
    const b2Vec2 impulse{0.002f, -0.001f};
    const float mass = particles.particleMass();
    // An impulse is shared by the particles of the range. Alone, this particle takes all of it:
    // 0.002 / 0.001 kg = 2 m/s in x. The two in the next call get half each, 1 m/s.
    ASSERT_TRUE(particles.applyLinearImpulse(first, first + 1, impulse));
    ASSERT_TRUE(particles.applyLinearImpulse(first + 1, first + 3, impulse));
    for (int i = 0; i < particles.particleCount(); ++i) {
        b2Vec2 v = particles.velocities()[i];
        if (i == first) {
            EXPECT_FLOAT_EQ(v.x, impulse.x / mass);
            EXPECT_FLOAT_EQ(v.y, impulse.y / mass);
        } else if (i == first + 1 || i == first + 2) {
            EXPECT_FLOAT_EQ(v.x, impulse.x / (2.0f * mass));
            EXPECT_FLOAT_EQ(v.y, impulse.y / (2.0f * mass));
        } else {
            // No step is run in between, so the comparison with zero can be exact.
            EXPECT_EQ(v, b2Vec2_zero) << "particle " << i;
        }
    }
    LogCapture log;
    // Four kinds of refused input: an empty range, a negative start, an end past the last particle
    // and an impulse that is not a number. Particle 0 lies in the last two ranges and must still
    // be at rest afterwards.
    EXPECT_FALSE(particles.applyLinearImpulse(5, 5, impulse));
    EXPECT_FALSE(particles.applyLinearImpulse(-1, 2, impulse));
    EXPECT_FALSE(particles.applyLinearImpulse(0, particles.particleCount() + 1, impulse));
    EXPECT_FALSE(particles.applyLinearImpulse(0, 1, {kNaN, 0.0f}));
    EXPECT_EQ(b2Vec2(particles.velocities()[0]), b2Vec2_zero);
}

// Keeps the indices in the order they were reported, so a test can check which particle came first
// as well as how many there were.
class CountingListener : public ParticleDestructionListener {
public:
    std::vector<int> destroyed;
    void onParticleDestroyed(ParticleSystem&, int index) override { destroyed.push_back(index); }
};

TEST_F(ParticleSystemTest, DestroyingOneGroupKeepsTheOtherGroupsRangeAndParticles) {
    CountingListener listener;
    particles.setDestructionListener(&listener);
    ParticleGroup* first = disc({0.0f, 0.0f}, 0.2f);
    ParticleGroup* second = disc({5.0f, 0.0f}, 0.3f);
    ParticleGroup* third = disc({10.0f, 0.0f}, 0.1f);
    ASSERT_TRUE(first && second && third);
    const int firstCount = first->particleCount();
    // Copied before anything is destroyed, because the second group's particles move down to the
    // start of the buffer when the first group goes.
    const std::vector<b2Vec2> secondPositions(particles.positions() + second->firstIndex(),
                                              particles.positions() + second->lastIndex());
    const int thirdCount = third->particleCount();

    particles.destroyGroupParticles(first, false);
    EXPECT_TRUE(listener.destroyed.empty());
    EXPECT_EQ(first->particleCount(), 0);
    EXPECT_EQ(second->firstIndex(), 0);
    EXPECT_EQ(second->particleCount(), static_cast<int>(secondPositions.size()));
    // The third range must follow the second directly, so the gap left by the first group has
    // closed for every group behind it.
    EXPECT_EQ(third->firstIndex(), second->lastIndex());
    EXPECT_EQ(third->particleCount(), thirdCount);
    for (int i = 0; i < second->particleCount(); ++i) {
        EXPECT_EQ(particles.positions()[second->firstIndex() + i], secondPositions[static_cast<std::size_t>(i)]);
        EXPECT_EQ(particles.groupOf(second->firstIndex() + i), second);
    }
    EXPECT_EQ(particles.particleCount(), second->particleCount() + thirdCount);

    // With callbacks the listener hears every particle of the group, while its index is still valid.
    const int secondFirst = second->firstIndex();
    // The second argument turns callbacks on for the whole group, even though its particles were
    // created without the listener flag.
    particles.destroyGroup(second, true);
    ASSERT_EQ(static_cast<int>(listener.destroyed.size()), static_cast<int>(secondPositions.size()));
    EXPECT_EQ(listener.destroyed.front(), secondFirst);
    EXPECT_EQ(third->firstIndex(), 0);
    EXPECT_EQ(particles.particleCount(), thirdCount);
    EXPECT_EQ(particles.groupCount(), 2) << "the emptied first group stays until it is destroyed";
    // The slots close up too: the third group moves from slot 2 to slot 1, behind the emptied
    // first group.
    EXPECT_EQ(particles.group(1), third);
    (void)firstCount;
    // The listener is local to this test while the world belongs to the fixture and outlives it,
    // so the pointer has to be taken back.
    particles.setDestructionListener(nullptr);
}

TEST_F(ParticleSystemTest, ParticlesWithALifetimeAreDestroyedWhenItRunsOut) {
    ParticleGroup* shortLived = disc({0.0f, 0.0f}, 0.1f, 0, 0.5f);
    ParticleGroup* forever = disc({5.0f, 0.0f}, 0.1f);
    ASSERT_TRUE(shortLived && forever);
    const int foreverCount = forever->particleCount();
    EXPECT_NEAR(particles.remainingLifetime(shortLived->firstIndex()), 0.5f, 1e-4f);
    // Zero stands for no time limit, not for a particle about to expire.
    EXPECT_EQ(particles.remainingLifetime(forever->firstIndex()), 0.0f);
    // 0.5 s is 30 steps. After 29 one step of lifetime is left and the group is still whole; the
    // next step removes it.
    step(29);
    EXPECT_GT(shortLived->particleCount(), 0);
    EXPECT_NEAR(particles.remainingLifetime(shortLived->firstIndex()), 1.0f / 60.0f, 1e-4f);
    step(1);
    EXPECT_EQ(shortLived->particleCount(), 0);
    EXPECT_EQ(forever->firstIndex(), 0);
    EXPECT_EQ(forever->particleCount(), foreverCount);
    step(120);
    EXPECT_EQ(forever->particleCount(), foreverCount);
}

TEST_F(ParticleSystemTest, LifetimesAreKeptButNotEnforcedWithoutDestroyByAge) {
    particles.setDestroyByAge(false);
    ParticleGroup* group = disc({0.0f, 0.0f}, 0.1f, 0, 0.1f);
    const int count = group->particleCount();
    // 30 steps are 0.5 s, five times the lifetime given to the group, and still no particle may
    // go.
    step(30);
    EXPECT_EQ(group->particleCount(), count);
}

TEST_F(ParticleSystemTest, BadValuesAreRefusedWithoutTouchingTheParticles) {
    LogCapture log;
    ParticleGroupSettings settings;
    EXPECT_EQ(particles.createGroup(settings), nullptr) << "no shape";
    b2CircleShape circle;
    circle.m_radius = 0.2f;
    settings.shape = &circle;
    settings.position = {kNaN, 0.0f};
    EXPECT_EQ(particles.createGroup(settings), nullptr);
    // Each attempt has a single bad value. The previous one is put right first, so a refusal can
    // only come from the new one.
    settings.position = {0.0f, 0.0f};
    settings.linearVelocity = {0.0f, std::numeric_limits<float>::infinity()};
    EXPECT_EQ(particles.createGroup(settings), nullptr);
    // A polygon that was never set has no vertices, so it encloses nothing to fill.
    b2PolygonShape unset;
    settings.linearVelocity = b2Vec2_zero;
    settings.shape = &unset;
    EXPECT_EQ(particles.createGroup(settings), nullptr);
    EXPECT_EQ(particles.particleCount(), 0);

    ParticleGroup* group = disc({0.0f, 0.0f}, 0.2f);
    ASSERT_NE(group, nullptr);
    const b2Vec2 where = particles.particlePosition(0);
    EXPECT_FALSE(particles.setParticlePosition(0, {kNaN, 1.0f}));
    // An index equal to the count is already one past the last particle.
    EXPECT_FALSE(particles.setParticlePosition(particles.particleCount(), {1.0f, 1.0f}));
    EXPECT_FALSE(particles.setParticleVelocity(0, {1.0f, kNaN}));
    EXPECT_EQ(particles.particlePosition(0), where);
    EXPECT_TRUE(particles.setParticlePosition(0, {2.0f, 3.0f}));
    EXPECT_EQ(particles.particlePosition(0), b2Vec2(2.0f, 3.0f));
    // These setters are checked through the values read back below: a refused value must leave the
    // old one in force.
    particles.setDensity(kNaN);
    particles.setRadius(-1.0f);
    particles.setGravityScale(kNaN);
    EXPECT_FLOAT_EQ(particles.density(), 0.4f);
    EXPECT_FLOAT_EQ(particles.radius(), 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(particles.gravityScale(), 0.2f);
    EXPECT_TRUE(log.contains("refused"));
}

TEST_F(ParticleSystemTest, GroupsOfAnotherSystemAreRefused) {
    PhysicsWorld otherWorld{SampleScenes::levelGravity(), SampleScenes::levelParticleSettings()};
    b2CircleShape circle;
    circle.m_radius = 0.3f;
    ParticleGroupSettings settings;
    settings.shape = &circle;
    ParticleGroup* stranger = otherWorld.particles().createGroup(settings);
    ASSERT_NE(stranger, nullptr);
    const int count = otherWorld.particles().particleCount();
    // Passing another system's group counts as misuse by the caller, so an assertion is expected
    // from each of the two calls, and the other system must keep all its particles.
    AssertCapture misuse;
    particles.destroyGroup(stranger, false);
    particles.destroyGroupParticles(stranger, false);
    EXPECT_EQ(misuse.count(), 2);
    EXPECT_EQ(otherWorld.particles().particleCount(), count);
    EXPECT_EQ(stranger->particleCount(), count);
}

TEST_F(ParticleSystemTest, GroupTooSmallForTheLatticeIsValidAndEmpty) {
    ParticleGroup* group = disc({0.0f, 0.0f}, 0.01f);
    // The lattice points nearest the centre are 0.025 m away on each axis, about 0.035 m in all,
    // so a radius of 0.01 contains none. The group is still returned and must survive stepping
    // while empty.
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->particleCount(), 0);
    step(2);
    EXPECT_EQ(group->particleCount(), 0);
}

TEST_F(ParticleSystemTest, MaximumCountRefusesGroupsThatDoNotFit) {
    particles.setMaxCount(100);
    LogCapture log;
    // This disc would need about 314 particles, so it is refused as a whole and not cut down to
    // 100. The smaller one needs about 50 and fits, which also shows that the refused group took
    // up no room.
    EXPECT_EQ(disc({0.0f, 0.0f}, 0.5f), nullptr);
    EXPECT_NE(disc({0.0f, 0.0f}, 0.2f), nullptr);
    EXPECT_TRUE(log.contains("full"));
}

TEST_F(ParticleSystemTest, GroupVelocityAndSpinGiveEachParticleItsOwnVelocity) {
    b2PolygonShape box;
    box.SetAsBox(0.2f, 0.2f);
    ParticleGroupSettings settings;
    settings.shape = &box;
    settings.position = {1.0f, 1.0f};
    settings.linearVelocity = {0.5f, 0.0f};
    settings.angularVelocity = 2.0f;
    settings.colour = {10, 20, 30, 255};
    ParticleGroup* group = particles.createGroup(settings);
    ASSERT_NE(group, nullptr);
    for (int i = group->firstIndex(); i < group->lastIndex(); ++i) {
        const b2Vec2 offset = particles.positions()[i] - settings.position;
        // Spin adds a velocity at right angles to the offset from the group's position. For an
        // offset of (0.1, 0.05) and 2 rad/s it is (-0.1, 0.2), which with the linear part gives
        // (0.4, 0.2).
        const b2Vec2 expected = settings.linearVelocity + b2Cross(2.0f, offset);
        EXPECT_NEAR(particles.velocities()[i].x, expected.x, 1e-5f);
        EXPECT_NEAR(particles.velocities()[i].y, expected.y, 1e-5f);
        EXPECT_EQ(particles.colours()[i], settings.colour);
    }
}

// Meshes that follow a box group read its particles as a grid: rows from the bottom up, each row from
// left to right, every row as long as the first.
TEST_F(ParticleSystemTest, BoxGroupIsLaidOutRowByRowFromTheBottom) {
    b2PolygonShape box;
    box.SetAsBox(0.4f, 0.25f);
    ParticleGroupSettings settings;
    settings.particleFlags = kParticleElastic;
    settings.groupFlags = kParticleGroupSolid;
    settings.shape = &box;
    settings.position = {2.0f, 3.0f};
    ParticleGroup* group = particles.createGroup(settings);
    ASSERT_NE(group, nullptr);
    const b2Vec2* p = particles.positions() + group->firstIndex();
    // The row length is measured by counting particles whose y equals the first one's exactly, so
    // the heights within a row must match to the bit.
    int rowLength = 1;
    while (rowLength < group->particleCount() && p[rowLength].y == p[0].y) ++rowLength;
    EXPECT_EQ(rowLength, 16);  // 0.8 m at 0.05 m
    ASSERT_EQ(group->particleCount() % rowLength, 0);
    // 0.5 m of height at 0.05 m per row.
    EXPECT_EQ(group->particleCount() / rowLength, 10);
    for (int i = 1; i < group->particleCount(); ++i) {
        if (i % rowLength == 0) {
            EXPECT_GT(p[i].y, p[i - 1].y);
            // Every row starts at exactly the same x, so column c of row r can be found at index r
            // * rowLength + c.
            EXPECT_EQ(p[i].x, p[0].x);
        } else {
            EXPECT_EQ(p[i].y, p[i - 1].y);
            EXPECT_GT(p[i].x, p[i - 1].x);
        }
    }
}

TEST_F(ParticleSystemTest, ElasticGroupKeepsItsShapeWhereLiquidSpreads) {
    staticBox({0.0f, -0.5f}, 5.0f, 0.5f);
    // The lambda only builds a block and returns its group. The landing happens later in
    // step(300), for both blocks together, and they start 5 m apart.
    auto spreadAfterLanding = [&](std::uint32_t flags, float x) {
        b2PolygonShape box;
        box.SetAsBox(0.3f, 0.3f);
        ParticleGroupSettings settings;
        settings.particleFlags = flags;
        settings.groupFlags = kParticleGroupSolid;
        settings.shape = &box;
        settings.position = {x, 0.5f};
        return particles.createGroup(settings);
    };
    ParticleGroup* liquid = spreadAfterLanding(0, -2.5f);
    ParticleGroup* elastic = spreadAfterLanding(kParticleElastic, 2.5f);
    step(300);
    // Measured between the outermost particle centres, so 12 columns at 0.05 m give 0.55 m and not
    // the 0.6 m of the box.
    auto width = [&](const ParticleGroup* group) {
        float low = 1e9f, high = -1e9f;
        for (int i = group->firstIndex(); i < group->lastIndex(); ++i) {
            low = std::min(low, particles.positions()[i].x);
            high = std::max(high, particles.positions()[i].x);
        }
        return high - low;
    };
    // The block starts 0.55 m wide; the elastic one sags a little under its own weight.
    EXPECT_LT(width(elastic), 0.8f);
    EXPECT_GT(width(liquid), 2.0f * width(elastic));
}

// Damping takes nothing from a touching pair that does not approach, to the bit: a velocity component
// of -0 stays -0 (adding a zero change would make it +0). No world, so no gravity is added either.
TEST(ParticleDampingTest, APairThatDoesNotApproachKeepsItsVelocitiesToTheBit) {
    struct Case {
        const char* what;
        b2Vec2 left;
        b2Vec2 right;
    };
    const Case cases[] = {
        {"moving together", {-0.0f, 0.5f}, {-0.0f, 0.5f}},
        {"moving apart", {-0.25f, -0.0f}, {0.25f, -0.0f}},
        {"at rest", {-0.0f, -0.0f}, {-0.0f, -0.0f}},
    };
    // The == operator treats -0 and +0 as equal, so the raw bits are compared. memcpy is the
    // well-defined way to read them.
    auto bits = [](float value) {
        std::uint32_t out;
        std::memcpy(&out, &value, sizeof out);
        return out;
    };
    for (const Case& c : cases) {
        // Each case gets a fresh system, which is why the two particles can be expected at indices
        // 0 and 1.
        ParticleSystem particles(nullptr, SampleScenes::levelParticleSettings());
        ParticleSettings particle;
        particle.velocity = c.left;
        ASSERT_EQ(particles.createParticle(particle), 0);
        // One stride is 0.05 m, less than the diameter of about 0.067 m, so the two particles
        // touch and the pair does reach the damping code.
        particle.position = {particles.defaultStride(), 0.0f};
        particle.velocity = c.right;
        ASSERT_EQ(particles.createParticle(particle), 1);
        particles.step(kDt, 1);
        for (int i = 0; i < 2; ++i) {
            const b2Vec2 before = i == 0 ? c.left : c.right;
            EXPECT_EQ(bits(particles.velocities()[i].x), bits(before.x)) << c.what << ", particle " << i;
            EXPECT_EQ(bits(particles.velocities()[i].y), bits(before.y)) << c.what << ", particle " << i;
        }
    }
}

}  // namespace
}  // namespace brisk
