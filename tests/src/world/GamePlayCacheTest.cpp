/*
 * Checks how GamePlayCache fills and holds its shared resources. One test preloads the cache and
 * goes through its frame, animation and sound slots, then reloads the wind frames and empties the
 * engine's catalogue. The other follows the shared animation copies, which need a holder node from
 * clearAnimationCopy before createAnimationCopy can give out anything.
 */
#include <gtest/gtest.h>

#include "Animate/FrameAnimation.h"
#include "Animate/FrameResource.h"
#include "engine/base/Log.h"
#include "engine/render/FrameCatalog.h"
#include "engine/scene/Node.h"
#include "tests/src/support/GameWorldRoot.h"
#include "world/GamePlayCache.h"

namespace {

class GamePlayCacheTest : public testsupport::GameWorldRoot {};

TEST_F(GamePlayCacheTest, PreloadFillsTheSlotsFromThePackage) {
    GamePlayCache* cache = GamePlayCache::getInstance();
    cache->preload();
    EXPECT_TRUE(cache->deathBoomTexture);
    for (int set = 0; set < BucketKinds::kFrameSets; ++set) {
        EXPECT_TRUE(cache->bucketFlagFrames[set]) << set;
        for (int step = 0; step < GamePlayCache::kRotationSteps; ++step) EXPECT_TRUE(cache->bucketFrames[set][step]) << set << "/" << step;
    }
    for (const auto& digit : cache->bucketTimerFrames) EXPECT_TRUE(digit);
    for (const auto& light : cache->bucketLightFrames) EXPECT_TRUE(light);
    EXPECT_EQ(cache->bucketGoldFrames[0].get(), brisk::FrameCatalog::shared().frame("bucket/gold.png"));
    // The last gold slot repeats the first picture, so the sequence closes on the frame it began
    // with.
    EXPECT_EQ(cache->bucketGoldFrames[15].get(), cache->bucketGoldFrames[0].get());
    EXPECT_TRUE(cache->frameShield && cache->frameCheckPoint && cache->frameCheckPointLight && cache->frameSkillShield);
    EXPECT_TRUE(cache->animBucketCatch && cache->animShieldAppear && cache->animFood && cache->animClearTail);
    EXPECT_TRUE(cache->soundBucketEnter && cache->soundNewRecord);
    ASSERT_NE(cache->skinFly, nullptr) << "the selected skin's animations";
    EXPECT_FALSE(cache->skinBoomFrames.empty());

    {
        // The capture lives only in this block, around the one load that is expected to complain.
        brisk::LogCapture log;
        cache->loadWindRes(99);
        EXPECT_EQ(cache->windFrames[0].get(), nullptr);
        EXPECT_TRUE(log.contains("wind skin 99 has no frames (wind/99/0.png")) << log.text();
    }
    // Comes after the failed load on purpose: slot 0 was just seen empty, so a frame there now can
    // only be from this call.
    cache->loadWindRes(3);
    EXPECT_EQ(cache->windFrames[0].get(), brisk::FrameCatalog::shared().frame("wind/3/0.png"));
    EXPECT_EQ(cache->windFrames[7].get(), brisk::FrameCatalog::shared().frame("wind/3/7.png"));
    EXPECT_NE(cache->windFrames[7].get(), nullptr);

    // The slots keep their own references: emptying the engine's caches leaves them usable.
    brisk::FrameCatalog::shared().removeAll();
    EXPECT_GT(cache->bucketFrames[0][0]->referenceCount(), 0u);
    EXPECT_NE(cache->bucketFrames[0][0]->texture(), nullptr);
}

TEST_F(GamePlayCacheTest, AnimationCopiesAreSharedPerResourceAndHeldWithTheirHolder) {
    GamePlayCache* cache = GamePlayCache::getInstance();
    cache->preload();
    FrameResource* monster = FrameResource::getAnimationByName("monster_0");
    ASSERT_NE(monster, nullptr);
    // Preloading alone is not enough; without a holder the result is null, not a loose node.
    EXPECT_EQ(cache->createAnimationCopy(monster), nullptr) << "no holder yet";

    brisk::Node* holder = brisk::Node::create();
    holder->addChild(brisk::Node::create());
    scene()->addChild(holder, -1);
    // Hides the holder, drops the child it came with and adds the food animation, so the count
    // stays at 1 although the child is a different one.
    cache->clearAnimationCopy(holder);
    EXPECT_FALSE(holder->isVisible());
    ASSERT_NE(cache->foodAnimation(), nullptr);
    EXPECT_EQ(holder->childCount(), 1u) << "the old children went, the food animation came";

    FrameAnimation* first = cache->createAnimationCopy(monster);
    ASSERT_NE(first, nullptr);
    // A second request for the same resource returns the same node, so its users share one clock.
    EXPECT_EQ(cache->createAnimationCopy(monster), first);
    EXPECT_EQ(first->parent(), holder);
    EXPECT_TRUE(first->isPlayingLoop());
    stage().frames(30);
    EXPECT_GT(first->getElapsedTime(), 0.4f) << "the shared animation runs inside the hidden holder";

    // The holder leaves with its scene: the copies stay valid until the next clear drops them.
    holder->removeFromParent();
    stage().frames(1);
    // The cache must hold references of its own here, as the holder has left the scene and a frame
    // has passed.
    EXPECT_EQ(cache->createAnimationCopy(monster), first);
    EXPECT_EQ(first->getResource(), monster);
    // A null holder empties the cache and leaves it as before the first clear, so the next request
    // gives null again.
    cache->clearAnimationCopy(nullptr);
    EXPECT_EQ(cache->animationCopyCount(), 0u);
    EXPECT_EQ(cache->createAnimationCopy(monster), nullptr);
}

}  // namespace
