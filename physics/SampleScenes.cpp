/*
 * Builds and steps two kinds of scene: a level of static sensors and monsters with a thrown ball,
 * and a row of tank compartments to be filled with particles or with plain circles. A tank is
 * built, then filled, then stepped. The step counters in SampleLevel and SampleTank carry on from
 * call to call and decide when the boom goes and how gravity leans. The bodies belong to the world
 * given; the structs only point at them.
 */
#include "physics/SampleScenes.h"

#include <algorithm>
#include <cmath>

#include "physics/ParticleSystem.h"
#include "physics/PhysicsFixture.h"
#include "physics/PhysicsWorld.h"
#include "physics/PolygonBuilder.h"

namespace brisk {

namespace {

constexpr float kBoundReach = 10000.0f;
constexpr float kBoundRadius = 0.01f;
constexpr std::int16_t kSolidGroup = PhysicsFixture::kSolidGroup;

b2Body* staticBody(b2World& world, const b2Vec2& position, float angle) {
    b2BodyDef definition;
    definition.type = b2_staticBody;
    definition.position = position;
    definition.angle = angle;
    definition.gravityScale = 0.0f;
    return world.CreateBody(&definition);
}

// Two-sided, so the order of a and b does not matter. As a sensor the edge reports contacts
// without pushing, so friction and restitution have no effect on what touches it.
void addEdge(b2Body* body, const b2Vec2& a, const b2Vec2& b) {
    b2EdgeShape edge;
    edge.SetTwoSided(a, b);
    edge.m_radius = kBoundRadius;
    b2FixtureDef definition = PhysicsFixture::make(&edge, kSolidGroup);
    definition.isSensor = true;
    definition.friction = 0.4f;
    definition.restitution = 0.8f;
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
    // Bottom, left and right lie 2 m outside a level that spans x from 0 to 7.5, which puts the
    // right edge at 9.5.
    addEdge(level.outerBounds, {-kBoundReach, -2.0f}, {kBoundReach, -2.0f});
    addEdge(level.outerBounds, {-2.0f, -kBoundReach}, {-2.0f, kBoundReach});
    addEdge(level.outerBounds, {9.5f, -kBoundReach}, {9.5f, kBoundReach});
    level.topBound = staticBody(world, b2Vec2_zero, 0.0f);
    addEdge(level.topBound, {-kBoundReach, 80.0f}, {kBoundReach, 80.0f});

    // Buckets, food and checkpoints: sensor circles up the level.
    const float sensorRadii[3] = {0.2604167f, 0.5833333f, 0.6666667f};
    for (int i = 0; i < kSensorCount; ++i) {
        // Four columns 2 m apart in rows 2.5 m apart, filled left to right: sensor 5 is column 1,
        // row 1, at (2.75, 4.0).
        b2Body* body = staticBody(world, {0.75f + 2.0f * static_cast<float>(i % 4), 1.5f + 2.5f * static_cast<float>(i / 4)}, 0.0f);
        b2CircleShape circle;
        circle.m_radius = sensorRadii[i % 3];
        b2FixtureDef definition = PhysicsFixture::make(&circle, kSolidGroup);
        definition.isSensor = true;
        body->CreateFixture(&definition);
        level.sensors.push_back(body);
    }

    // Monsters: solid circles of the three sizes and polygons, between the sensors.
    const float monsterRadii[3] = {0.4166667f, 0.7916667f, 1.7291666f};
    const b2Vec2 triangle[3] = {{-0.6f, -0.4f}, {0.6f, -0.4f}, {0.0f, 0.7f}};
    const b2Vec2 slab[4] = {{-1.5f, -0.2f}, {1.5f, -0.2f}, {1.5f, 0.2f}, {-1.5f, 0.2f}};
    const b2Vec2 hexagon[6] = {{0.5f, 0.0f}, {0.25f, 0.43f}, {-0.25f, 0.43f}, {-0.5f, 0.0f}, {-0.25f, -0.43f}, {0.25f, -0.43f}};
    for (int i = 0; i < kMonsterCount; ++i) {
        // Three columns this time: monster 4 is column 1, row 1, at (3.75, 6.25).
        const b2Vec2 position{1.75f + 2.0f * static_cast<float>(i % 3), 2.75f + 3.5f * static_cast<float>(i / 3)};
        const float angle = 0.3f * static_cast<float>(i % 5) - 0.6f;
        b2Body* body = staticBody(world, position, i % 4 == 3 ? angle : 0.0f);
        if (i % 4 == 3) {
            b2PolygonShape polygon;
            // Polygons are monsters 3, 7, 11 and so on, so the kinds follow as slab, triangle,
            // hexagon, then slab again. buildLevel counts on monster 3 being a slab.
            const int kind = (i / 4) % 3;
            if (kind == 0) PolygonBuilder::build(slab, 4, &polygon);
            else if (kind == 1) PolygonBuilder::build(triangle, 3, &polygon);
            else PolygonBuilder::build(hexagon, 6, &polygon);
            const b2FixtureDef definition = PhysicsFixture::make(&polygon, kSolidGroup);
            body->CreateFixture(&definition);
        } else {
            b2CircleShape circle;
            circle.m_radius = monsterRadii[i % 3];
            const b2FixtureDef definition = PhysicsFixture::make(&circle, kSolidGroup);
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
    // The ball's group differs from that of the fixed bodies, so Box2D falls back to category and
    // mask, which match: the ball meets monsters and sensors. At density 0.24 it weighs about 0.17
    // kg.
    b2FixtureDef ballFixture = PhysicsFixture::make(&ballShape, PhysicsFixture::kBallGroup);
    ballFixture.density = 0.24f;
    ballFixture.friction = 0.4f;
    ballFixture.restitution = 0.8f;
    level.ball->CreateFixture(&ballFixture);
    return level;
}

SampleLevel SampleScenes::buildLevel(PhysicsWorld& world, bool withBurst) {
    SampleLevel level = buildLevelBodies(world.box2d());
    if (withBurst) {
        // Above the first slab monster (monster 3), thrown a little sideways.
        const b2Vec2 slabTop = level.monsters[3]->GetPosition();
        // Monster 3 sits at (1.75, 6.25), which puts the burst and the boom at (1.95, 7.65).
        const b2Vec2 centre = slabTop + b2Vec2(0.2f, 1.4f);
        level.burst = addBurst(world.particles(), centre, b2Vec2(0.0008f, 0.0f));
        level.boom = staticBody(world.box2d(), centre, 0.0f);
        b2CircleShape boom;
        boom.m_radius = kBoomRadius;
        const b2FixtureDef definition = PhysicsFixture::make(&boom, kSolidGroup);
        world.createFixture(level.boom, definition);
    }
    return level;
}

void SampleScenes::stepLevel(PhysicsWorld& world, SampleLevel& level, int steps) {
    for (int i = 0; i < steps; ++i) {
        world.step(kStepSeconds, PhysicsWorld::kVelocityIterations, PhysicsWorld::kPositionIterations, PhysicsWorld::kParticleIterations);
        ++level.stepsTaken;
        // The count runs over all calls, so the boom goes after the same number of steps however
        // they are split up. The null afterwards keeps it from being destroyed twice.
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
        // One call per particle, each over a range of one, hands the impulse to every particle
        // separately. The last index is exclusive.
        for (int i = group->firstIndex(); i < group->lastIndex(); ++i) particles.applyLinearImpulse(i, i + 1, impulse);
    }
    return group;
}

namespace {

constexpr float kTankWallThickness = 0.1f;
constexpr float kTankWallHeight = 2.0f;
// Circles start a hair apart, so none begins inside another.
constexpr float kCircleSpacing = 1.02f;

// Derives time from the step count, not a clock, so equal counts give equal gravity. The sideways
// pull starts at 0, reaches kSwingShare of the level's strength after a quarter period and is
// mirrored after three quarters; the vertical part never changes.
b2Vec2 tankGravity(const SampleTank& tank) {
    const b2Vec2 level = SampleScenes::levelGravity();
    if (!tank.rocked) return level;
    const float seconds = static_cast<float>(tank.stepsTaken) * SampleScenes::kStepSeconds;
    const float swing = std::sin(2.0f * b2_pi * seconds / SampleScenes::kSwingPeriod);
    return {SampleScenes::kSwingShare * level.Length() * swing, level.y};
}

}  // namespace

SampleTank SampleScenes::buildSloshingTank(b2World& world, const ParticleSystemSettings& particles, int count) {
    SampleTank tank;
    const float stride = ParticleSystem::strideForRadius(particles.radius);
    // Rounds to the nearest whole compartment, but at least one: if one held 100, a count of 149
    // would give 1 and 150 would give 2.
    tank.compartments = std::max(1, (count + kPerCompartment / 2) / kPerCompartment);
    tank.innerWidth = static_cast<float>(kTankColumns) * stride;
    tank.pitch = tank.innerWidth + kTankWallThickness;
    // One body per compartment (its floor and left wall; the last also the right wall): Box2D looks for
    // an existing contact through a body's contact list, which must not hold the whole tank's.
    for (int compartment = 0; compartment < tank.compartments; ++compartment) {
        const b2Vec2 centre = tank.compartmentCentre(compartment);
        b2Body* body = staticBody(world, centre, 0.0f);
        b2PolygonShape floor;
        // As wide as the compartment with both its walls, and 1 m deep with its top at the body's
        // own height, so heights in the tank are measured from there.
        floor.SetAsBox(0.5f * tank.pitch + 0.5f * kTankWallThickness, 0.5f, {0.0f, -0.5f}, 0.0f);
        const b2FixtureDef floorFixture = PhysicsFixture::make(&floor, kSolidGroup);
        body->CreateFixture(&floorFixture);
        for (float side : {-0.5f, 0.5f}) {
            // A right wall is the next compartment's left one, so only the last compartment adds
            // it: 3 compartments get 4 walls.
            if (side > 0.0f && compartment + 1 < tank.compartments) continue;
            b2PolygonShape wall;
            wall.SetAsBox(0.5f * kTankWallThickness, 0.5f * kTankWallHeight, {side * tank.pitch, 0.5f * kTankWallHeight}, 0.0f);
            const b2FixtureDef wallFixture = PhysicsFixture::make(&wall, kSolidGroup);
            body->CreateFixture(&wallFixture);
        }
        tank.bodies.push_back(body);
    }
    return tank;
}

SampleTank SampleScenes::buildStillTank(b2World& world, const ParticleSystemSettings& particles, int count) {
    // Same geometry as the rocked tank; clearing the flag makes tankGravity return the level's
    // gravity unchanged.
    SampleTank tank = buildSloshingTank(world, particles, count);
    tank.rocked = false;
    return tank;
}

int SampleScenes::fillTankWithParticles(ParticleSystem& particles, const SampleTank& tank) {
    const float stride = particles.defaultStride();
    const float height = static_cast<float>(kTankRows) * stride;
    // Half a stride narrower than the compartment, so the outer lattice columns do not start in a wall.
    b2PolygonShape block;
    block.SetAsBox(0.5f * tank.innerWidth - 0.25f * stride, 0.5f * height);
    int made = 0;
    for (int compartment = 0; compartment < tank.compartments; ++compartment) {
        ParticleGroupSettings settings;
        settings.shape = &block;
        // Lifts the block by half its height plus a particle radius, so its lower side starts one
        // radius above the floor.
        settings.position = tank.compartmentCentre(compartment) + b2Vec2(0.0f, 0.5f * height + particles.radius());
        if (ParticleGroup* group = particles.createGroup(settings)) made += group->particleCount();
    }
    return made;
}

int SampleScenes::fillTankWithCircles(b2World& world, const SampleTank& tank, const ParticleSystemSettings& particles) {
    const float radius = particles.radius;
    const float spacing = kCircleSpacing * 2.0f * radius;
    // The cast rounds down so the row fits: a width of 1 m at radius 1/30 m gives a spacing of
    // 0.068 m and 14 columns.
    const int columns = std::max(1, static_cast<int>(tank.innerWidth / spacing));
    const float stride = ParticleSystem::strideForRadius(radius);
    b2CircleShape circle;
    circle.m_radius = radius;
    // The mass of a particle: density x stride squared.
    const float density = particles.density * stride * stride / (b2_pi * radius * radius);
    // No group is given, so the circles collide with each other.
    b2FixtureDef definition = PhysicsFixture::make(&circle);
    // Box2D multiplies this by the circle's area, which is why that area was divided out above.
    definition.density = density;
    int made = 0;
    for (int compartment = 0; compartment < tank.compartments; ++compartment) {
        const b2Vec2 floor = tank.compartmentCentre(compartment);
        // Centres the row: 14 columns have 13 gaps, so the first circle is 6.5 spacings left of
        // the middle.
        const float left = floor.x - 0.5f * static_cast<float>(columns - 1) * spacing;
        for (int i = 0; i < kPerCompartment; ++i) {
            b2BodyDef body;
            body.type = b2_dynamicBody;
            body.gravityScale = particles.gravityScale;
            body.allowSleep = false;  // particles never sleep either
            body.position = {left + static_cast<float>(i % columns) * spacing,
                             floor.y + radius + static_cast<float>(i / columns) * spacing};
            world.CreateBody(&body)->CreateFixture(&definition);
            ++made;
        }
    }
    return made;
}

void SampleScenes::stepTank(PhysicsWorld& world, SampleTank& tank, int steps) {
    for (int i = 0; i < steps; ++i) {
        // Gravity is set from the count before it is raised, so the first step of a new tank uses
        // time 0.
        world.setGravity(tankGravity(tank));
        world.step(kStepSeconds, PhysicsWorld::kVelocityIterations, PhysicsWorld::kPositionIterations, PhysicsWorld::kParticleIterations);
        ++tank.stepsTaken;
    }
}

// The same loop for a bare b2World: gravity follows the same course, but there are no particle
// systems to step.
void SampleScenes::stepTank(b2World& world, SampleTank& tank, int steps) {
    for (int i = 0; i < steps; ++i) {
        world.SetGravity(tankGravity(tank));
        world.Step(kStepSeconds, PhysicsWorld::kVelocityIterations, PhysicsWorld::kPositionIterations);
        ++tank.stepsTaken;
    }
}

}  // namespace brisk
