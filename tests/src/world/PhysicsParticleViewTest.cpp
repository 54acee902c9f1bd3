/*
 * Checks a view that shows one sprite for every particle of a group. Sprite i belongs to the
 * particle at the group's first index plus i, and that first index can change when other groups
 * are destroyed, so the view has to look it up again for each frame. The view also passes impulses
 * on to its particles and destroys them when it leaves the scene.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/render/FrameCatalog.h"
#include "physics/PhysicsWorld.h"
#include "tests/src/support/GameWorldRoot.h"
#include "world/PhysicsParticleView.h"

namespace {

class PhysicsParticleViewTest : public testsupport::GameWorldRoot {
protected:
    PhysicsParticleViewTest() : world_(b2Vec2(0.0f, 0.0f)) {
        brisk::ParticleSystemSettings settings;
        world_.particles().setRadius(1.0f / 30.0f);
    }
    void SetUp() override {
        GameWorldRoot::SetUp();
        addFrames("boom", {"a.png", "b.png", "c.png"}, 4, 4, 0xffffffffu);
        // The frames can be looked up by name only after addFrames has registered them. The vector
        // stores plain pointers to them.
        for (const char* name : {"a.png", "b.png", "c.png"}) frames_.push_back(brisk::FrameCatalog::shared().frame(name));
    }
    brisk::ParticleGroup* disc(float x, float y, float radius) {
        b2CircleShape shape;
        shape.m_radius = radius;
        brisk::ParticleGroupSettings group;
        group.shape = &shape;
        group.position.Set(x, y);
        return world_.particles().createGroup(group);
    }

    brisk::PhysicsWorld world_;
    std::vector<brisk::ImageFrame*> frames_;
};

TEST_F(PhysicsParticleViewTest, SpritesFollowTheirParticlesAfterCompaction) {
    // Created first so that it takes the front of the particle buffers and the group under test
    // starts behind it.
    brisk::ParticleGroup* before = disc(-3.0f, 0.0f, 0.2f);
    brisk::ParticleGroup* group = disc(1.0f, 2.0f, 0.5f);
    ASSERT_GT(group->particleCount(), 10);
    PhysicsParticleView* view = PhysicsParticleView::create(frames_[0]->texture(), frames_, group);
    ASSERT_NE(view, nullptr);
    scene()->addChild(view);
    ASSERT_EQ(view->particleCount(), static_cast<unsigned>(group->particleCount()));

    std::set<brisk::ImageFrame*> shown;
    for (unsigned i = 0; i < view->particleCount(); ++i) {
        brisk::ImageFrame* frame = view->particleSprite(i)->frame();
        // Which frame a particle gets is left open; it just has to come from the list that was
        // passed in.
        ASSERT_TRUE(frame == frames_[0] || frame == frames_[1] || frame == frames_[2]);
        shown.insert(frame);
    }
    EXPECT_EQ(shown.size(), 3u) << "with many particles each frame turns up";

    world_.particles().destroyGroup(before, false);  // moves the group to the front of the buffers
    ASSERT_EQ(group->firstIndex(), 0);
    // The sprites take their new positions during a frame, so one has to run before they are
    // compared.
    stage().frames(1);
    for (unsigned i = 0; i < view->particleCount(); i += 7) {
        const b2Vec2 p = world_.particles().particlePosition(group->firstIndex() + static_cast<int>(i));
        EXPECT_NEAR(view->particleSprite(i)->positionX(), p.x * 96.0f, 1e-3f);
        EXPECT_NEAR(view->particleSprite(i)->positionY(), p.y * 96.0f, 1e-3f);
    }

    const b2Vec2 impulse(0.3f, -0.6f);
    view->setImpulse(impulse);
    const b2Vec2 v = world_.particles().particleVelocity(group->firstIndex());
    const float mass = world_.particles().particleMass();
    // No step has run and there is no gravity, so the particles start at rest. The first one
    // reaches impulse / particle mass, which shows that the impulse applies in full to a particle
    // and is not divided among the group.
    EXPECT_NEAR(v.x, impulse.x / mass, 1e-3f);
    EXPECT_NEAR(v.y, impulse.y / mass, 1e-3f);

    // Held here: the scene held the only reference.
    brisk::Retained<PhysicsParticleView> held(view);
    view->removeFromParent();
    EXPECT_EQ(group->particleCount(), 0) << "leaving the scene destroys the group's particles";
    // The group still exists but has no particles, and the call must accept that.
    view->setImpulse(impulse);  // nothing left to push
}

TEST_F(PhysicsParticleViewTest, EmptyGroupIsValidAndBadInputsGiveNone) {
    // A disc of 0.001 m is far smaller than the particle radius of 1/30 m and receives no
    // particles, but the group itself is still created.
    brisk::ParticleGroup* empty = disc(0.0f, 0.0f, 0.001f);
    ASSERT_NE(empty, nullptr);
    PhysicsParticleView* view = PhysicsParticleView::create(frames_[0]->texture(), frames_, empty);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->particleCount(), 0u);
    // An empty frame list and a null group are refused, whereas a group without particles is
    // accepted.
    EXPECT_EQ(PhysicsParticleView::create(frames_[0]->texture(), {}, empty), nullptr);
    EXPECT_EQ(PhysicsParticleView::create(frames_[0]->texture(), frames_, nullptr), nullptr);
    // The cast picks the overload that takes a frame, since a bare nullptr could also match the
    // one that takes a name.
    EXPECT_EQ(PhysicsParticleView::create(static_cast<brisk::ImageFrame*>(nullptr), empty), nullptr);
    EXPECT_NE(PhysicsParticleView::create("b.png", empty), nullptr);
}

}  // namespace
