/*
 * Checks that the particle buffers stay well ordered while groups and single particles are
 * created, destroyed, aged and stepped. Each test builds its own PhysicsWorld and works on the
 * ParticleSystem inside it. A group is a half-open index range into shared buffers, so removing
 * particles shifts the ranges that follow, and indices or buffer pointers taken earlier must not
 * be reused. The shared helper walks the groups in slot order and checks that invariant, both
 * after every random operation and after a destruction made from a callback.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include "physics/ParticleSystem.h"
#include "physics/PhysicsWorld.h"
#include "physics/SampleScenes.h"

namespace brisk {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Every group's range lies inside the buffers, ranges do not overlap and follow each other in group
// order, and every particle of a range names that group.
void expectBuffersConsistent(const ParticleSystem& particles) {
    int previousLast = 0;
    for (int slot = 0; slot < particles.groupCount(); ++slot) {
        const ParticleGroup* group = particles.group(slot);
        // lastIndex is one past the group's last particle, so a range may start exactly where the
        // previous one ended, and an emptied group has equal ends. Ranges such as 0 to 40, 40 to
        // 40 and 40 to 75 pass.
        ASSERT_GE(group->firstIndex(), previousLast) << "group " << slot;
        ASSERT_LE(group->lastIndex(), particles.particleCount()) << "group " << slot;
        ASSERT_LE(group->firstIndex(), group->lastIndex());
        for (int i = group->firstIndex(); i < group->lastIndex(); ++i) ASSERT_EQ(particles.groupOf(i), group);
        previousLast = group->lastIndex();
    }
}

// Destroyed particles leave in marked order: a group's surviving particles keep their order and
// their own positions through any mix of creation, destruction, lifetimes and steps.
TEST(ParticleBufferTest, RandomCreationAndDestructionKeepGroupRangesRight) {
    PhysicsWorld world(SampleScenes::levelGravity(), SampleScenes::levelParticleSettings());
    ParticleSystem& particles = world.particles();
    // The fixed seed makes the engine give the same numbers in every run, so a failing round can
    // be repeated.
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    b2CircleShape circle;
    b2PolygonShape box;
    for (int round = 0; round < 200; ++round) {
        const int action = static_cast<int>(random() % 6);
        // Actions 0 and 1 both create, so groups tend to build up. Creating whenever there is no
        // group also keeps the random picks below from taking a remainder by zero.
        if (action <= 1 || particles.groupCount() == 0) {
            ParticleGroupSettings settings;
            if (random() % 2 == 0) {
                circle.m_radius = 0.05f + 0.2f * unit(random);
                settings.shape = &circle;
            } else {
                box.SetAsBox(0.05f + 0.2f * unit(random), 0.05f + 0.2f * unit(random));
                settings.shape = &box;
            }
            settings.position = {20.0f * unit(random), 20.0f * unit(random)};
            // About a third of the groups get a lifetime of 0.05 to 0.55 s, which is 3 to 33
            // steps, so some expire during later rounds. Zero means they do not age out.
            settings.lifetime = random() % 3 == 0 ? 0.05f + 0.5f * unit(random) : 0.0f;
            settings.particleFlags = random() % 4 == 0 ? kParticleElastic : 0u;
            ASSERT_NE(particles.createGroup(settings), nullptr);
        } else if (action == 2) {
            ParticleGroup* group = particles.group(static_cast<int>(random() % static_cast<unsigned>(particles.groupCount())));
            // This removes the particles but keeps the group, now with an empty range, so later
            // rounds can pick it again. destroyGroup in the next branch removes the group as well,
            // and its pointer must not be used afterwards.
            particles.destroyGroupParticles(group, false);
            EXPECT_EQ(group->particleCount(), 0);
        } else if (action == 3) {
            particles.destroyGroup(particles.group(static_cast<int>(random() % static_cast<unsigned>(particles.groupCount()))), false);
        } else if (action == 4 && particles.particleCount() > 0) {
            // Action 4 with no particles left falls through to the stepping branch, so the index
            // is never drawn from an empty buffer.
            particles.destroyParticle(static_cast<int>(random() % static_cast<unsigned>(particles.particleCount())), false);
        } else {
            // Remember one group's positions; after a step they must still be that group's particles.
            ParticleGroup* group = particles.group(static_cast<int>(random() % static_cast<unsigned>(particles.groupCount())));
            const int count = group->particleCount();
            world.step(kDt, 8, 8, 1);
            // Lifetimes can run out during the step, so the group is examined only if it kept all
            // its particles. The range is read again after the step because other groups may have
            // shrunk and moved it.
            if (group->particleCount() == count && count > 0) {
                for (int i = group->firstIndex(); i < group->lastIndex(); ++i) {
                    ASSERT_EQ(particles.groupOf(i), group);
                }
            }
        }
        expectBuffersConsistent(particles);
        // A failed ASSERT in the helper returns only from the helper. Without this check the loop
        // would carry on with buffers already known to be wrong.
        if (HasFatalFailure()) return;
    }
}

// Lifetimes and callbacks: a listener that destroys a whole group while the step is expiring
// particles does not break the buffers; the compaction waits for the end of the step.
TEST(ParticleBufferTest, DestructionFromTheListenerDuringAStepIsSafe) {
    PhysicsWorld world(SampleScenes::levelGravity(), SampleScenes::levelParticleSettings());
    ParticleSystem& particles = world.particles();
    b2CircleShape circle;
    circle.m_radius = 0.2f;
    ParticleGroupSettings settings;
    settings.shape = &circle;
    // Only the first group carries the listener flag, so the listener hears its particles and not
    // those of the other two.
    settings.particleFlags = kParticleDestructionListener;
    settings.lifetime = 0.1f;
    ParticleGroup* expiring = particles.createGroup(settings);
    settings.particleFlags = 0;
    settings.lifetime = 0.0f;
    settings.position = {3.0f, 0.0f};
    ParticleGroup* victim = particles.createGroup(settings);
    settings.position = {6.0f, 0.0f};
    ParticleGroup* survivor = particles.createGroup(settings);
    const int survivorCount = survivor->particleCount();

    class Listener : public ParticleDestructionListener {
    public:
        ParticleGroup* victim = nullptr;
        int heard = 0;
        void onParticleDestroyed(ParticleSystem& system, int) override {
            ++heard;
            // The callback runs once for each expiring particle, but the group can be destroyed
            // only once. Clearing the pointer keeps the later calls from using a destroyed group.
            if (victim != nullptr) {
                system.destroyGroup(victim, false);
                victim = nullptr;
            }
        }
    } listener;
    listener.victim = victim;
    particles.setDestructionListener(&listener);
    const int expiringCount = expiring->particleCount();
    // The lifetime of 0.1 s is 6 steps, so the expiry falls inside these 10.
    for (int i = 0; i < 10; ++i) world.step(kDt, 8, 8, 1);
    // The victim's particles are not counted, because its group was destroyed with callbacks off.
    EXPECT_EQ(listener.heard, expiringCount);
    EXPECT_EQ(expiring->particleCount(), 0);
    // The expired group is empty but still exists, so it counts along with the survivor. The
    // survivor was created last and now starts at 0, which shows that both ranges before it were
    // closed up.
    EXPECT_EQ(particles.groupCount(), 2);
    EXPECT_EQ(survivor->firstIndex(), 0);
    EXPECT_EQ(survivor->particleCount(), survivorCount);
    EXPECT_EQ(particles.particleCount(), survivorCount);
    expectBuffersConsistent(particles);
    // The listener is a local declared after the world and is destroyed before it, so the system
    // must let go of the pointer first.
    particles.setDestructionListener(nullptr);
}

TEST(ParticleBufferTest, SingleParticlesLiveOutsideGroups) {
    PhysicsWorld world(SampleScenes::levelGravity(), SampleScenes::levelParticleSettings());
    ParticleSystem& particles = world.particles();
    ParticleSettings single;
    single.position = {1.0f, 2.0f};
    single.velocity = {0.5f, 0.0f};
    single.colour = {1, 2, 3, 4};
    const int index = particles.createParticle(single);
    ASSERT_EQ(index, 0);
    EXPECT_EQ(particles.groupOf(index), nullptr);
    EXPECT_EQ(particles.particlePosition(index), b2Vec2(1.0f, 2.0f));
    EXPECT_EQ(particles.colours()[index], single.colour);
    // 0.05 s is 3 steps at 1/60 s, which the loop below runs exactly.
    EXPECT_TRUE(particles.setParticleLifetime(index, 0.05f));
    for (int i = 0; i < 3; ++i) world.step(kDt, 8, 8, 1);
    EXPECT_EQ(particles.particleCount(), 0);
    single.position = {std::numeric_limits<float>::quiet_NaN(), 0.0f};
    EXPECT_EQ(particles.createParticle(single), -1);
}

TEST(ParticleBufferTest, WallParticlesStayPut) {
    PhysicsWorld world(SampleScenes::levelGravity(), SampleScenes::levelParticleSettings());
    ParticleSystem& particles = world.particles();
    b2PolygonShape floor;
    floor.SetAsBox(0.5f, 0.05f);
    ParticleGroupSettings settings;
    settings.shape = &floor;
    settings.particleFlags = kParticleWall;
    ParticleGroup* wall = particles.createGroup(settings);
    ASSERT_NE(wall, nullptr);
    // The positions are copied because the buffer itself changes while stepping. The check after
    // the loop is exact, so a wall particle may not drift at all.
    const std::vector<b2Vec2> before(particles.positions() + wall->firstIndex(), particles.positions() + wall->lastIndex());
    b2CircleShape drop;
    drop.m_radius = 0.1f;
    settings.shape = &drop;
    // The settings are reused, so the wall flag has to be cleared or the drop would be fixed in
    // place too.
    settings.particleFlags = 0;
    settings.position = {0.0f, 0.3f};
    ParticleGroup* liquid = particles.createGroup(settings);
    for (int i = 0; i < 60; ++i) world.step(kDt, 8, 8, 1);
    for (int i = wall->firstIndex(); i < wall->lastIndex(); ++i) {
        EXPECT_EQ(particles.positions()[i], before[static_cast<std::size_t>(i - wall->firstIndex())]);
    }
    // The liquid landed on the wall particles rather than falling through them.
    float lowest = 1.0f;
    // The search starts at 1.0, above the whole drop, which begins between 0.2 and 0.4. The wall
    // is centred on y = 0, so a lowest value above 0 means nothing sank past its middle.
    for (int i = liquid->firstIndex(); i < liquid->lastIndex(); ++i) lowest = std::min(lowest, particles.positions()[i].y);
    EXPECT_GT(lowest, 0.0f);
}

}  // namespace
}  // namespace brisk
