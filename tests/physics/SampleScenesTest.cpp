/*
 * Runs the sample level and the sample tank and checks what the simulation leaves behind. Each
 * test builds its own PhysicsWorld from the same level gravity and particle settings, fills it
 * through SampleScenes, steps it and reads bodies and particles back. The repeatability test
 * reduces the final state to one hash by way of stepLevelScene, while the others check body
 * counts, particle positions and particle movement directly. Building must come before stepping,
 * because the step calls take the level or tank that the build call returned.
 */
#include "physics/SampleScenes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cmath>
#include <cstring>
#include <vector>

#include "physics/ParticleSystem.h"
#include "physics/PhysicsWorld.h"

namespace brisk {
namespace {

constexpr int kSteps = 600;

// FNV-1a over the bits of every body transform and velocity and every particle position and velocity.
class StateHash {
public:
    // The four bytes go in from the lowest up, taken by shifts, so the hash does not depend on the
    // machine's byte order. Bits are hashed and not values: 0.0f and -0.0f are equal as floats but
    // hash differently.
    void add(float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            hash_ ^= (bits >> (8 * i)) & 0xFFu;
            hash_ *= 0x100000001B3ull;
        }
    }
    void add(const b2Vec2& v) {
        add(v.x);
        add(v.y);
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

struct SteppedScene {
    std::uint64_t hash = 0;
    int particles = 0;
    b2Vec2 ball;
};

SteppedScene stepLevelScene() {
    PhysicsWorld world(SampleScenes::levelGravity(), SampleScenes::levelParticleSettings());
    SampleLevel level = SampleScenes::buildLevel(world, true);
    SampleScenes::stepLevel(world, level, kSteps);
    StateHash hash;
    // The hash depends on order: the body list and then the particle indexes must be walked the
    // same way on each run, so creating the bodies in another order can change the hash even when
    // the motion is the same.
    for (b2Body* body = world.box2d().GetBodyList(); body != nullptr; body = body->GetNext()) {
        hash.add(body->GetPosition());
        hash.add(body->GetAngle());
        hash.add(body->GetLinearVelocity());
    }
    const ParticleSystem& particles = world.particles();
    for (int i = 0; i < particles.particleCount(); ++i) {
        hash.add(particles.positions()[i]);
        hash.add(particles.velocities()[i]);
    }
    return {hash.value(), particles.particleCount(), level.ball->GetPosition()};
}

TEST(SampleScenesTest, LevelSceneHasTheBodiesItPromises) {
    PhysicsWorld world(SampleScenes::levelGravity(), SampleScenes::levelParticleSettings());
    SampleLevel level = SampleScenes::buildLevel(world, true);
    const int levelBodies = 1 + 2 + SampleScenes::kSensorCount + SampleScenes::kMonsterCount;
    EXPECT_EQ(world.box2d().GetBodyCount(), levelBodies + 1) << "with the boom body";
    SampleScenes::stepLevel(world, level, SampleScenes::kBoomSteps);
    EXPECT_EQ(level.boom, nullptr);
    EXPECT_EQ(world.box2d().GetBodyCount(), levelBodies);
    EXPECT_EQ(static_cast<int>(level.sensors.size()), SampleScenes::kSensorCount);
    EXPECT_EQ(static_cast<int>(level.monsters.size()), SampleScenes::kMonsterCount);
    for (b2Body* sensor : level.sensors) EXPECT_TRUE(sensor->GetFixtureList()->IsSensor());
    for (b2Body* monster : level.monsters) {
        EXPECT_EQ(monster->GetType(), b2_staticBody);
        EXPECT_FALSE(monster->GetFixtureList()->IsSensor());
    }
    EXPECT_EQ(level.ball->GetType(), b2_dynamicBody);
    ASSERT_NE(level.burst, nullptr);
    EXPECT_NEAR(level.burst->particleCount(), 314, 10);
}

TEST(SampleScenesTest, SteppedLevelGivesTheSameBitsOnEveryRun) {
    const SteppedScene first = stepLevelScene();
    const SteppedScene second = stepLevelScene();
    // Two separate worlds in one process must agree to the last bit; state carried over from the
    // first run would show up here.
    EXPECT_EQ(first.hash, second.hash);
    EXPECT_EQ(first.particles, second.particles);
    // Recorded from this code; a change of the step (or of Box2D) moves it on purpose and must update it.
    EXPECT_EQ(first.hash, 0x5c568fb9905a5bcdull) << std::hex << "hash 0x" << first.hash;
}

TEST(SampleScenesTest, BurstParticlesStayAboveTheMonsterTheyLandOn) {
    PhysicsWorld world(SampleScenes::levelGravity(), SampleScenes::levelParticleSettings());
    SampleLevel level = SampleScenes::buildLevel(world, true);
    // The monster bodies are static, so the position taken before stepping still holds afterwards.
    const b2Vec2 slab = level.monsters[3]->GetPosition();
    SampleScenes::stepLevel(world, level, 120);
    const ParticleSystem& particles = world.particles();
    int onTop = 0;
    for (int i = 0; i < particles.particleCount(); ++i) {
        const b2Vec2 p = particles.positions()[i];
        // In the slab's own frame the inside test is a plain box: (1.0, 0.1) counts as inside,
        // (1.0, 0.2) lies above it and passes.
        const b2Vec2 local = level.monsters[3]->GetLocalPoint(p);
        EXPECT_FALSE(std::fabs(local.x) < 1.45f && std::fabs(local.y) < 0.15f) << "particle " << i << " inside the slab";
        if (p.y > slab.y && std::fabs(p.x - slab.x) < 1.5f) ++onTop;
    }
    // Without this the loop above would also pass when no particle ever reached the slab.
    EXPECT_GT(onTop, 0);
}

// The benchmark's tank: as many circles as particles, and a liquid that stays in its compartments
// while it keeps moving (particles change grid rows from step to step, which is what the benchmark is
// there to measure).
TEST(SampleScenesTest, SloshingTankKeepsItsLiquidInsideAndMoving) {
    const ParticleSystemSettings settings = SampleScenes::levelParticleSettings();
    PhysicsWorld world(SampleScenes::levelGravity(), settings);
    SampleTank tank = SampleScenes::buildSloshingTank(world.box2d(), settings, 2000);
    ASSERT_EQ(tank.compartments, 7);
    const int particleCount = SampleScenes::fillTankWithParticles(world.particles(), tank);
    EXPECT_EQ(particleCount, 7 * SampleScenes::kPerCompartment);
    b2World circles(SampleScenes::levelGravity());
    const SampleTank circleTank = SampleScenes::buildSloshingTank(circles, settings, 2000);
    EXPECT_EQ(SampleScenes::fillTankWithCircles(circles, circleTank, settings), particleCount);

    const ParticleSystem& particles = world.particles();
    const float cell = particles.diameter();
    // Grid row of each particle, by index: with a cell of 0.25, a height of 0.9 gives floor(3.6),
    // row 3.
    auto rows = [&] {
        std::vector<int> row(static_cast<std::size_t>(particles.particleCount()));
        for (int i = 0; i < particles.particleCount(); ++i) row[static_cast<std::size_t>(i)] = static_cast<int>(std::floor(particles.positions()[i].y / cell));
        return row;
    };
    SampleScenes::stepTank(world, tank, 120);
    int changedRows = 0;
    for (int step = 0; step < 60; ++step) {
        const std::vector<int> before = rows();
        SampleScenes::stepTank(world, tank, 1);
        const std::vector<int> after = rows();
        for (std::size_t i = 0; i < after.size(); ++i) changedRows += after[i] != before[i];
    }
    // 60 steps at one particle in 50 make 1.2 changes per particle, so 1000 particles would need
    // more than 1200.
    EXPECT_GT(changedRows, 60 * particleCount / 50) << "at least 2% of the particles change rows per step";
    // The tank is centred on x = 0, so seven compartments reach 3.5 pitches to either side.
    const float halfLength = 0.5f * static_cast<float>(tank.compartments) * tank.pitch;
    ASSERT_EQ(particles.particleCount(), particleCount);
    for (int i = 0; i < particleCount; ++i) {
        const b2Vec2 p = particles.positions()[i];
        ASSERT_TRUE(p.y > 0.0f && p.y < 2.0f && std::fabs(p.x) < halfLength) << "particle " << i << " left the tank";
    }
}

}  // namespace
}  // namespace brisk
