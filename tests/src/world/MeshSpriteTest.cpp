/*
 * Checks three kinds of sprite: a textured vertex grid, a soft picture whose grid vertices ride on
 * particles, and a sprite that follows a rigid body. Physics reaches these sprites at a draw, so
 * the tests set state, step the world, draw, and then read pixels or positions. Sprites count in
 * points and the physics in metres, 96 points to the metre. Two tests destroy the world while its
 * sprites are still alive; the sprites must then drop their links and stay usable.
 */
#include "world/MeshSprite.h"

#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "engine/render/FrameCatalog.h"
#include "engine/render/ImageFrame.h"
#include "physics/ParticleGroup.h"
#include "physics/ParticleSystem.h"
#include "physics/PhysicsWorld.h"
#include "tests/src/support/KitWorld.h"
#include "world/PhysicsMeshSprite.h"
#include "world/PhysicsSprite.h"

namespace {

using brisk::testing::rgba;
using kittest::KitStage;

class MeshSpriteTest : public kittest::KitWorld {
protected:
    bool drawn() const override { return true; }
    void SetUp() override {
        // The base stage has to be set up before an atlas is added to it. Frame i takes colour i,
        // so mesh_0.png is red and mesh_1.png is green.
        KitWorld::SetUp();
        addAtlas("mesh", 48, 32, {rgba(255, 0, 0), rgba(0, 255, 0)});
    }
    brisk::ImageFrame* frame(int i) { return brisk::FrameCatalog::shared().frame("mesh_" + std::to_string(i) + ".png"); }
    brisk::Texture* texture() { return frame(0)->texture(); }
};

TEST_F(MeshSpriteTest, GridIndicesTwoTrianglesPerCell) {
    MeshSprite* mesh = MeshSprite::create(3, 3, texture());
    ASSERT_NE(mesh, nullptr);
    // With C columns, cell (r, c) starts at vertex r * C + c and lists it, the one below and the
    // one to the right, then the diagonal one, right and below. Cell (1, 0) with C = 3 gives 3, 6,
    // 4 and 7, 4, 6. Four cells of six indices make 24.
    const std::vector<std::uint16_t> expected = {0, 3, 1, 4, 1, 3, 1, 4, 2, 5, 2, 4,
                                                 3, 6, 4, 7, 4, 6, 4, 7, 5, 8, 5, 7};
    EXPECT_EQ(mesh->getIndices(), expected);
    EXPECT_EQ(mesh->getVertexCount(), 9);
    EXPECT_EQ(mesh->getBlendFunc(), brisk::BlendFunc::straightAlpha());
    EXPECT_EQ(mesh->getTexture(), texture());
}

TEST_F(MeshSpriteTest, GridsWithoutTrianglesOrBeyondSixteenBitIndicesAreRefused) {
    struct Grid { int rows, columns; bool made; };
    // A cell needs two vertices in both directions, so a single row or column is refused. 2 x
    // 32768 is 65536 vertices, one too many, while 3 x 21845 is 65535 and still fits.
    const std::vector<Grid> grids = {{1, 5, false}, {5, 1, false}, {0, 0, false}, {-2, 4, false},
                                     {2, 32768, false}, {3, 21845, true}, {2, 2, true}};
    for (const Grid& grid : grids) {
        SCOPED_TRACE(std::to_string(grid.rows) + " x " + std::to_string(grid.columns));
        EXPECT_EQ(MeshSprite::create(grid.rows, grid.columns, texture()) != nullptr, grid.made);
    }
    EXPECT_EQ(MeshSprite::create(2, 2, nullptr), nullptr);
}

TEST_F(MeshSpriteTest, DrawsItsTexturedGridUploadsChangedVerticesAtTheNextDrawAndFollowsANewContext) {
    MeshSprite* mesh = MeshSprite::create(2, 2, texture());
    ASSERT_NE(mesh, nullptr);
    // A square of 64 points from (100, 100) showing the red half of the atlas (u 0 to 0.5).
    const brisk::Vec2 corners[2][2] = {{{100, 164}, {164, 164}}, {{100, 100}, {164, 100}}};
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            mesh->setVertice(r, c, corners[r][c]);
            // Row 0 is the top edge and has v = 0. u stops at 0.5 * 0.98 = 0.49, which keeps the
            // right edge from sampling the green half.
            mesh->setTexCoord(r, c, {0.5f * static_cast<float>(c) * 0.98f, static_cast<float>(r)});
        }
    }
    scene()->addChild(mesh);
    brisk::Image frame = stage().draw();
    EXPECT_EQ(KitStage::at(frame, 130, 130), rgba(255, 0, 0));
    EXPECT_EQ(KitStage::at(frame, 90, 130), rgba(0, 0, 0));
    EXPECT_FALSE(mesh->isDirty());
    mesh->setVertice(0, 1, {220, 220});  // pull the top right corner out
    EXPECT_TRUE(mesh->isDirty());
    frame = stage().draw();
    // This point lay outside the old square, which ended at x = 164. The right edge now runs from
    // (164, 100) to (220, 220) and crosses y = 185 near x = 204, so the point is covered.
    EXPECT_EQ(KitStage::at(frame, 190, 185), rgba(255, 0, 0));
    EXPECT_FALSE(mesh->isDirty());

    // A lost context: the buffers are made again from the kept vertices, the same picture is drawn.
    ASSERT_TRUE(brisk::OffscreenRenderView::sharedForTests(KitStage::kDrawnSize, KitStage::kDrawnSize)->recreateContext());
    const brisk::Image again = stage().draw();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(KitStage::at(again, 190, 185), rgba(255, 0, 0));
    EXPECT_EQ(KitStage::at(again, 130, 130), rgba(255, 0, 0));
    EXPECT_EQ(KitStage::at(again, 90, 130), rgba(0, 0, 0));
}

TEST_F(MeshSpriteTest, SoftBodyMeshLinksEveryVertexToAParticleTopRowOnTop) {
    auto world = std::make_unique<brisk::PhysicsWorld>(b2Vec2(0, -10));
    PhysicsMeshSprite* soft = PhysicsMeshSprite::create(frame(0), nullptr, world.get());
    ASSERT_NE(soft, nullptr);
    brisk::ParticleSystem* system = soft->getParticleSystem();
    ASSERT_NE(system, nullptr);
    EXPECT_FLOAT_EQ(system->radius(), 1.0f / 12.0f);
    EXPECT_FLOAT_EQ(system->density(), 0.1f);
    EXPECT_FLOAT_EQ(system->gravityScale(), 0.4f);
    const int perRow = soft->getRows(), rows = soft->getColumns();
    EXPECT_GE(perRow, 2);
    EXPECT_GE(rows, 2);
    EXPECT_EQ(soft->getLinkCount(), perRow * rows);

    soft->setPosition(200, 300);
    const int first = soft->getParticleGroup()->firstIndex();
    float topY = -1e9f, bottomY = 1e9f;
    // rest.y is 0 in the top row and about -32 in the bottom one, for a picture 32 points high. A
    // link's particle number counts from the start of its group, so first is added. No step has
    // run yet: setPosition itself must have moved the particles.
    for (const PhysicsMeshSprite::Link& link : soft->getLinks()) {
        const float y = system->particlePosition(first + link.particle).y * 96.0f;
        if (link.rest.y == 0.0f) topY = std::max(topY, y);
        if (link.rest.y < -31.0f) bottomY = std::min(bottomY, y);
    }
    EXPECT_NEAR(topY, 300 + 16, 0.01f) << "the picture's top edge at the position's top";
    EXPECT_NEAR(bottomY, 300 - 16, 0.01f);

    world->step(1.0f / 60.0f, 8, 8, 1);
    world->step(1.0f / 60.0f, 8, 8, 1);
    scene()->addChild(soft);
    stage().draw();
    // Vertices take over the particle positions at the draw, so they are compared after it, in
    // world points and not relative to (200, 300).
    const PhysicsMeshSprite::Link& corner = soft->getLinks().front();
    const b2Vec2 particle = system->particlePosition(soft->getParticleGroup()->firstIndex() + corner.particle);
    EXPECT_NEAR(soft->getVertice(corner.vertexRow, corner.vertexColumn).y, particle.y * 96.0f, 1e-3f);
    EXPECT_LT(particle.y * 96.0f, 316.0f) << "falling";

    // Sprites of one world share one system; a new world gets a new one and the old sprite stands still.
    PhysicsMeshSprite* second = PhysicsMeshSprite::create(frame(1), nullptr, world.get());
    EXPECT_EQ(second->getParticleSystem(), system);
    // Destroying the world must clear the sprite's group pointer, and the draw and the move that
    // follow have to work without one.
    world.reset();
    EXPECT_EQ(soft->getParticleGroup(), nullptr);
    stage().draw();
    soft->setPosition(10, 10);
    auto next = std::make_unique<brisk::PhysicsWorld>(b2Vec2(0, -10));
    PhysicsMeshSprite* fresh = PhysicsMeshSprite::create(frame(0), nullptr, next.get());
    ASSERT_NE(fresh, nullptr);
    // The soft body system sits at index 1, after the one at index 0, which makes two in the
    // world.
    EXPECT_EQ(fresh->getParticleSystem(), next->particleSystem(1));
    EXPECT_EQ(next->particleSystemCount(), 2);
}

TEST_F(MeshSpriteTest, PhysicsSpriteFollowsItsBodyUntilTheWorldIsGone) {
    auto world = std::make_unique<brisk::PhysicsWorld>(b2Vec2(0, -10));
    PhysicsSprite* ball = PhysicsSprite::create(frame(1), nullptr, world.get());
    ASSERT_NE(ball, nullptr);
    ASSERT_NE(ball->getBody(), nullptr);
    EXPECT_FLOAT_EQ(ball->getBody()->GetFixtureList()->GetShape()->m_radius, 0.5f);
    ball->setPosition(96, 192);
    // Moving the sprite moves its body at once, without a step: 192 / 96 = 2 m.
    EXPECT_FLOAT_EQ(ball->getBody()->GetPosition().y, 2.0f);
    scene()->addChild(ball);
    for (int i = 0; i < 30; ++i) world->step(1.0f / 60.0f, 8, 8, 1);
    ball->getBody()->SetAngularVelocity(0);
    stage().draw();
    EXPECT_FLOAT_EQ(ball->position().y, ball->getBody()->GetPosition().y * 96.0f);
    EXPECT_LT(ball->position().y, 192.0f);
    world.reset();
    EXPECT_EQ(ball->getBody(), nullptr);
    const float y = ball->position().y;
    stage().draw();
    // With no body left, a draw must not touch the position, hence the exact comparison.
    EXPECT_EQ(ball->position().y, y);
}

}  // namespace
