#include "physics/SampleScenes.h"

#include <algorithm>
#include <cmath>

#include "physics/ParticleSystem.h"
#include "physics/PhysicsWorld.h"
#include "physics/PolygonBuilder.h"

namespace brisk {

namespace {

constexpr float kBoundReach = 10000.0f;
constexpr float kBoundRadius = 0.01f;
constexpr std::int16_t kSolidGroup = -2;
constexpr std::int16_t kBallGroup = -1;

b2Body* staticBody(b2World& world, const b2Vec2& position, float angle) {
    b2BodyDef definition;
    definition.type = b2_staticBody;
    definition.position = position;
    definition.angle = angle;
    definition.gravityScale = 0.0f;
    return world.CreateBody(&definition);
}

b2FixtureDef fixture(const b2Shape* shape, float density, float friction, float restitution, bool sensor,
                     std::int16_t group) {
    b2FixtureDef definition;
    definition.shape = shape;
    definition.density = density;
    definition.friction = friction;
    definition.restitution = restitution;
    definition.isSensor = sensor;
    definition.filter.categoryBits = 0x0001;
    definition.filter.maskBits = 0xFFFF;
    definition.filter.groupIndex = group;
    return definition;
}

void addEdge(b2Body* body, const b2Vec2& a, const b2Vec2& b) {
    b2EdgeShape edge;
    edge.SetTwoSided(a, b);
    edge.m_radius = kBoundRadius;
    b2FixtureDef definition = fixture(&edge, 0.0f, 0.4f, 0.8f, true, kSolidGroup);
    body->CreateFixture(&definition);
}

}  // namespace

ParticleSystemSettings SampleScenes::levelParticleSettings() {
    ParticleSystemSettings settings;
    settings.radius = 1.0f / 30.0f;
    settings.dampingStrength = 0.8f;
    settings.density = 0.4f;
    settings.gravityScale = 0.2f;
    return settings;
}

SampleLevel SampleScenes::buildLevelBodies(b2World& world) {
    SampleLevel level;
    // Bounds: sensor edges far to each side (the level is 7.5 m wide and climbs upwards).
    level.outerBounds = staticBody(world, b2Vec2_zero, 0.0f);
    addEdge(level.outerBounds, {-kBoundReach, -2.0f}, {kBoundReach, -2.0f});
    addEdge(level.outerBounds, {-2.0f, -kBoundReach}, {-2.0f, kBoundReach});
    addEdge(level.outerBounds, {9.5f, -kBoundReach}, {9.5f, kBoundReach});
    level.topBound = staticBody(world, b2Vec2_zero, 0.0f);
    addEdge(level.topBound, {-kBoundReach, 80.0f}, {kBoundReach, 80.0f});

    // Buckets, food and checkpoints: sensor circles up the level.
    const float sensorRadii[3] = {0.2604167f, 0.5833333f, 0.6666667f};
    for (int i = 0; i < kSensorCount; ++i) {
        b2Body* body = staticBody(world, {0.75f + 2.0f * static_cast<float>(i % 4), 1.5f + 2.5f * static_cast<float>(i / 4)}, 0.0f);
        b2CircleShape circle;
        circle.m_radius = sensorRadii[i % 3];
        b2FixtureDef definition = fixture(&circle, 0.0f, 0.2f, 0.0f, true, kSolidGroup);
        body->CreateFixture(&definition);
        level.sensors.push_back(body);
    }

    // Monsters: solid circles of the three sizes and polygons, between the sensors.
    const float monsterRadii[3] = {0.4166667f, 0.7916667f, 1.7291666f};
    const b2Vec2 triangle[3] = {{-0.6f, -0.4f}, {0.6f, -0.4f}, {0.0f, 0.7f}};
    const b2Vec2 slab[4] = {{-1.5f, -0.2f}, {1.5f, -0.2f}, {1.5f, 0.2f}, {-1.5f, 0.2f}};
    const b2Vec2 hexagon[6] = {{0.5f, 0.0f}, {0.25f, 0.43f}, {-0.25f, 0.43f}, {-0.5f, 0.0f}, {-0.25f, -0.43f}, {0.25f, -0.43f}};
    for (int i = 0; i < kMonsterCount; ++i) {
        const b2Vec2 position{1.75f + 2.0f * static_cast<float>(i % 3), 2.75f + 3.5f * static_cast<float>(i / 3)};
        const float angle = 0.3f * static_cast<float>(i % 5) - 0.6f;
        b2Body* body = staticBody(world, position, i % 4 == 3 ? angle : 0.0f);
        b2FixtureDef definition;
        if (i % 4 == 3) {
            b2PolygonShape polygon;
            const int kind = (i / 4) % 3;
            if (kind == 0) PolygonBuilder::build(slab, 4, &polygon);
            else if (kind == 1) PolygonBuilder::build(triangle, 3, &polygon);
            else PolygonBuilder::build(hexagon, 6, &polygon);
            definition = fixture(&polygon, 0.0f, 0.2f, 0.0f, false, kSolidGroup);
            body->CreateFixture(&definition);
        } else {
            b2CircleShape circle;
            circle.m_radius = monsterRadii[i % 3];
            definition = fixture(&circle, 0.0f, 0.2f, 0.0f, false, kSolidGroup);
            body->CreateFixture(&definition);
        }
        level.monsters.push_back(body);
    }

    // The ball, thrown up and to the right so it meets monsters and sensors.
    b2BodyDef ballDefinition;
    ballDefinition.type = b2_dynamicBody;
    ballDefinition.position = {0.5f, 0.5f};
    ballDefinition.linearVelocity = {2.5f, 13.0f};
    level.ball = world.CreateBody(&ballDefinition);
    b2CircleShape ballShape;
    ballShape.m_radius = 0.46875f;
    b2FixtureDef ballFixture = fixture(&ballShape, 0.24f, 0.4f, 0.8f, false, kBallGroup);
    level.ball->CreateFixture(&ballFixture);
    return level;
}

SampleLevel SampleScenes::buildLevel(PhysicsWorld& world, bool withBurst) {
    SampleLevel level = buildLevelBodies(world.box2d());
    if (withBurst) {
        // Above the first slab monster (monster 3), thrown a little sideways.
        const b2Vec2 slabTop = level.monsters[3]->GetPosition();
        const b2Vec2 centre = slabTop + b2Vec2(0.2f, 1.4f);
        level.burst = addBurst(world.particles(), centre, b2Vec2(0.0008f, 0.0f));
        level.boom = staticBody(world.box2d(), centre, 0.0f);
        b2CircleShape boom;
        boom.m_radius = kBoomRadius;
        b2FixtureDef definition = fixture(&boom, 0.0f, 0.2f, 0.0f, false, kSolidGroup);
        world.createFixture(level.boom, definition);
    }
    return level;
}

void SampleScenes::stepLevel(PhysicsWorld& world, SampleLevel& level, int steps) {
    for (int i = 0; i < steps; ++i) {
        world.step(kStepSeconds, 8, 8, 1);
        ++level.stepsTaken;
        if (level.boom != nullptr && level.stepsTaken >= kBoomSteps) {
            world.destroyBody(level.boom);
            level.boom = nullptr;
        }
    }
}

ParticleGroup* SampleScenes::addBurst(ParticleSystem& particles, const b2Vec2& centre, const b2Vec2& impulse) {
    b2CircleShape disc;
    disc.m_radius = kBurstRadius;
    ParticleGroupSettings settings;
    settings.groupFlags = kParticleGroupSolid;
    settings.shape = &disc;
    settings.position = centre;
    ParticleGroup* group = particles.createGroup(settings);
    if (group != nullptr) {
        for (int i = group->firstIndex(); i < group->lastIndex(); ++i) particles.applyLinearImpulse(i, i + 1, impulse);
    }
    return group;
}

ParticleGroup* SampleScenes::buildPool(PhysicsWorld& world, int count) {
    ParticleSystem& particles = world.particles();
    const float stride = particles.defaultStride();
    // A block of a fixed depth, as wide as the count needs, so every pool has the same density and
    // the cost per particle can be compared across counts.
    constexpr int kRows = 12;
    const int columns = std::max(1, (count + kRows - 1) / kRows);
    const float height = static_cast<float>(kRows) * stride;
    const float width = static_cast<float>(columns) * stride;
    b2Body* tank = staticBody(world.box2d(), b2Vec2_zero, 0.0f);
    b2PolygonShape floor;
    floor.SetAsBox(0.5f * width + 1.0f, 0.5f, {0.0f, -0.5f}, 0.0f);
    b2FixtureDef floorFixture = fixture(&floor, 0.0f, 0.2f, 0.0f, false, kSolidGroup);
    tank->CreateFixture(&floorFixture);
    for (float side : {-1.0f, 1.0f}) {
        b2PolygonShape wall;
        wall.SetAsBox(0.5f, height + 0.5f, {side * (0.5f * width + 0.5f), height}, 0.0f);
        b2FixtureDef wallFixture = fixture(&wall, 0.0f, 0.2f, 0.0f, false, kSolidGroup);
        tank->CreateFixture(&wallFixture);
    }
    // Half a stride narrower than the tank, so the outer lattice columns do not start inside a wall.
    b2PolygonShape block;
    block.SetAsBox(0.5f * width - 0.25f * stride, 0.5f * height);
    ParticleGroupSettings settings;
    settings.shape = &block;
    settings.position = {0.0f, 0.5f * height + particles.radius()};
    return particles.createGroup(settings);
}

}  // namespace brisk
