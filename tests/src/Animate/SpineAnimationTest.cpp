/*
 * Checks a SpineAnimation node from creation by name, through playing and posing in a scene, to
 * its removal. The fixture writes one hero atlas, page and skeleton into the test package, and
 * each test picks a stage that draws or one that does not. Reference counts show who holds the
 * resource: the cache, and the node until it leaves the running scene. The drawing test reads
 * single pixels, so its expected places follow from the node position plus the offsets in the
 * pose.
 */
#include "Animate/SpineAnimation.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/base/DrainPool.h"
#include "engine/render/TextureStore.h"
#include "tests/engine/skeleton/SkeletonTestFiles.h"
#include "tests/src/support/GameDataRoot.h"
#include "tests/src/support/KitStage.h"

namespace {

using brisk::testing::hex;
using brisk::testing::kA;
using brisk::testing::kB;
using brisk::testing::kE;

class SpineAnimationTest : public testsupport::GameDataRoot {
protected:
    void SetUp() override {
        testsupport::GameDataRoot::SetUp();
        ASSERT_NE(brisk::OffscreenRenderView::sharedForTests(), nullptr);
        package_.write("Animation/Spine/hero.atlas", brisk::testing::skeletonAtlasText("hero.png"));
        brisk::testing::writeSkeletonPage(package_, "Animation/Spine/hero.png");
        package_.write("Animation/Spine/hero.json", brisk::testing::skeletonJsonText());
    }
    void TearDown() override {
        stage_.reset();
        testsupport::resetAll();
        testsupport::GameDataRoot::TearDown();
    }
    static void clearCaches() {
        SpineResource::clearCachedResources();
        AtlasResource::clearCachedAtalas();
    }
    // Called by the tests and not by SetUp, since only the drawing test asks for a stage that can
    // draw.
    void makeStage(bool drawn) { stage_ = std::make_unique<kittest::KitStage>(drawn); }

    std::unique_ptr<kittest::KitStage> stage_;
};

TEST_F(SpineAnimationTest, HoldsItsResourceUntilItLeavesTheRunningScene) {
    makeStage(false);
    SpineResource* resource = SpineResource::getSpineResourceByName("hero");
    ASSERT_NE(resource, nullptr);
    stage_->frames(1);  // the cache alone holds it now
    ASSERT_EQ(resource->referenceCount(), 1u);

    SpineAnimation* hero = SpineAnimation::create("hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->getResource(), resource);
    EXPECT_EQ(hero->skeletonData(), resource->getSkeletonData());
    EXPECT_EQ(hero->mixTable(), resource->getStateData());
    // Keeps the node alive past removeFromParent, which drops the scene's reference.
    brisk::Retained<SpineAnimation> kept(hero);
    stage_->scene()->addChild(hero);
    stage_->frames(1);
    // One reference from the cache and one from the node.
    EXPECT_EQ(resource->referenceCount(), 2u);

    // Tracks advance with the stage's frames.
    EXPECT_EQ(hero->setAnimation(0, nullptr, true), nullptr);
    // A null animation makes no track entry, whether it is set or queued.
    EXPECT_EQ(hero->addAnimation(0, nullptr, true, 0), nullptr);
    brisk::TrackEntry* slide = hero->setAnimation(0, resource->getAnimation("slide"), true);
    ASSERT_NE(slide, nullptr);
    stage_->frames(3);
    EXPECT_GT(slide->time, 0.0f);
    EXPECT_NE(hero->addAnimation(0, resource->getAnimation("turn"), false, 0.0f), nullptr);

    hero->removeFromParent();
    EXPECT_EQ(hero->getResource(), nullptr);
    EXPECT_EQ(resource->referenceCount(), 1u);
    // With its resource gone the node is inert, not broken.
    EXPECT_EQ(hero->getSlotByName("body"), nullptr);
    // These calls have no resource to work on; getting through them and two more frames is the
    // check.
    hero->setBonePosition("arm", {1, 2});
    hero->setFlipX(true);
    hero->replaceAtlas("hero");
    stage_->scene()->addChild(hero);
    stage_->frames(2);
}

TEST_F(SpineAnimationTest, NoResourceNoNode) {
    makeStage(false);
    EXPECT_EQ(SpineAnimation::create("nobody"), nullptr);
    // The cast picks the overload that takes a resource.
    EXPECT_EQ(SpineAnimation::create(static_cast<SpineResource*>(nullptr)), nullptr);
}

TEST_F(SpineAnimationTest, DrawsThePosedSkeletonInTheScene) {
    makeStage(true);
    ASSERT_TRUE(stage_->canDraw());
    SpineAnimation* hero = SpineAnimation::create("hero");
    ASSERT_NE(hero, nullptr);
    brisk::Texture* page = brisk::TextureStore::shared().textureForKey(package_.file("Animation/Spine/hero.png"));
    ASSERT_NE(page, nullptr);
    // Smoothing could blend neighbouring texels, and the exact colour checks below would then
    // fail.
    page->setSmooth(false);
    // The node's origin in the frame: a point (10, 12) from it lands on pixel (110, 62).
    hero->setPosition(100, 50);
    stage_->scene()->addChild(hero);
    ASSERT_NE(hero->getSlotByName("hand"), nullptr);
    EXPECT_EQ(hero->getSlotByName("foot"), nullptr);

    brisk::Image frame = stage_->draw();
    // The upright picture's top row A B at y 12, its bottom-left E at (110, 60).
    EXPECT_EQ(hex(kittest::KitStage::at(frame, 110, 62)), hex(kA));
    EXPECT_EQ(hex(kittest::KitStage::at(frame, 111, 62)), hex(kB));
    EXPECT_EQ(hex(kittest::KitStage::at(frame, 110, 60)), hex(kE));
    EXPECT_EQ(hex(kittest::KitStage::at(frame, 120, 62)), hex(kA)) << "the arm's picture";

    // Moving the arm bone moves its picture; a flip mirrors the whole pose about the node.
    hero->setBonePosition("arm", {40, 10});
    hero->setBonePosition("no such bone", {0, 0});
    frame = stage_->draw();
    // 100 + 40 puts the arm's picture at x 140, and its old place at 120 is black again.
    EXPECT_EQ(hex(kittest::KitStage::at(frame, 140, 62)), hex(kA));
    EXPECT_EQ(hex(kittest::KitStage::at(frame, 120, 62)), hex(brisk::testing::rgba(0, 0, 0)));
    // Row 60 lies 10 to 11 above the node at 50; mirrored it lies 10 to 11 below, which is row 39.
    hero->setFlipY(true);
    frame = stage_->draw();
    // Upside down: E now tops the picture at y -10 .. -13 below the node.
    EXPECT_EQ(hex(kittest::KitStage::at(frame, 110, 39)), hex(kE));
}

}  // namespace
