#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Animate/FrameAnimation.h"
#include "Animate/FrameResource.h"
#include "core/FrameListsAhead.h"
#include "data/InfoLevel.h"
#include "engine/base/Log.h"
#include "engine/base/WorkerQueue.h"
#include "engine/render/FrameCatalog.h"
#include "engine/render/TextureStore.h"
#include "engine/scene/Node.h"
#include "level/ResourceLevel.h"
#include "tests/engine/render/AtlasTestSupport.h"
#include "tests/src/support/GameWorldRoot.h"
#include "tests/src/support/LevelFiles.h"
#include "world/GamePlayCache.h"
#include "world/LevelView.h"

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
    EXPECT_EQ(cache->bucketGoldFrames[15].get(), cache->bucketGoldFrames[0].get());
    EXPECT_TRUE(cache->frameShield && cache->frameCheckPoint && cache->frameCheckPointLight && cache->frameSkillShield);
    EXPECT_TRUE(cache->animBucketCatch && cache->animShieldAppear && cache->animFood && cache->animClearTail);
    EXPECT_TRUE(cache->soundBucketEnter && cache->soundNewRecord);
    ASSERT_NE(cache->skinFly, nullptr) << "the selected skin's animations";
    EXPECT_FALSE(cache->skinBoomFrames.empty());

    {
        brisk::LogCapture log;
        cache->loadWindRes(99);
        EXPECT_EQ(cache->windFrames[0].get(), nullptr);
        EXPECT_TRUE(log.contains("wind skin 99 has no frames (wind/99/0.png")) << log.text();
    }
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
    EXPECT_EQ(cache->createAnimationCopy(monster), nullptr) << "no holder yet";

    brisk::Node* holder = brisk::Node::create();
    holder->addChild(brisk::Node::create());
    scene()->addChild(holder, -1);
    cache->clearAnimationCopy(holder);
    EXPECT_FALSE(holder->isVisible());
    ASSERT_NE(cache->foodAnimation(), nullptr);
    EXPECT_EQ(holder->childCount(), 1u) << "the old children went, the food animation came";

    FrameAnimation* first = cache->createAnimationCopy(monster);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache->createAnimationCopy(monster), first);
    EXPECT_EQ(first->parent(), holder);
    EXPECT_TRUE(first->isPlayingLoop());
    stage().frames(30);
    EXPECT_GT(first->getElapsedTime(), 0.4f) << "the shared animation runs inside the hidden holder";

    // The holder leaves with its scene: the copies stay valid until the next clear drops them.
    holder->removeFromParent();
    stage().frames(1);
    EXPECT_EQ(cache->createAnimationCopy(monster), first);
    EXPECT_EQ(first->getResource(), monster);
    cache->clearAnimationCopy(nullptr);
    EXPECT_EQ(cache->animationCopyCount(), 0u);
    EXPECT_EQ(cache->createAnimationCopy(monster), nullptr);
}

// A level start asked for ahead: levels "<name>" on scene sheets of the test package, built into a level
// view as the gameplay view builds them.
class LevelStartAheadTest : public testsupport::GameWorldRoot {
protected:
    void SetUp() override {
        GameWorldRoot::SetUp();
        view_ = brisk::createInitialised<LevelView>();
        ASSERT_NE(view_, nullptr);
        scene()->addChild(view_);
    }
    // A level document naming `sceneNumber`, whose scene sheet has the three back layers.
    void writeLevel(const std::string& name, int sceneNumber) {
        testsupport::writePackedLevel(package().path(), ResourceLevel::resourceType, name, ".res",
                                      R"({"name":")" + name + R"(","scene":)" + std::to_string(sceneNumber) + "}");
        addFrames(LevelView::scenePathOf(sceneNumber), {"scene_back_0.png", "scene_back_1.png", "scene_back_2.png"}, 8, 8,
                  0xff8040ffu);
        brisk::FrameCatalog::shared().removeAll();
        brisk::TextureStore::shared().removeAll();
    }
    // Once the workers are done, the scene's files change to a sheet without back layers: only what was
    // read ahead still gives them.
    void rewriteSceneFiles(int sceneNumber) {
        brisk::WorkerQueue::shared().waitIdle();
        const std::string sheet = LevelView::scenePathOf(sceneNumber);
        brisk::testing::writeAtlasPng(package(), sheet + ".png", 2, 2, std::vector<std::uint32_t>(4, 0xffffffffu));
        package().write(sheet + ".plist",
                        brisk::testing::atlasPlist("<key>rewritten.png</key><dict><key>frame</key><string>{{0,0},{2,2}}"
                                                   "</string><key>offset</key><string>{0,0}</string><key>sourceSize</key>"
                                                   "<string>{2,2}</string></dict>",
                                                   2, "cache.png"));
    }
    // The level view's back layers built for the scene: 3 pictures and the 2 cloud layers.
    std::size_t layersBuiltFor(int sceneNumber) {
        brisk::Retained<ResourceLevel> tree(new ResourceLevel("built"));
        tree->release();
        tree->scene = sceneNumber;
        brisk::LogCapture quiet;
        view_->manageSceneBack(tree.get());
        return view_->backLayers().size();
    }

    LevelView* view_ = nullptr;
};

TEST_F(LevelStartAheadTest, TheSceneSheetIsAskedForOnceTheDocumentIsReadAndABuildBeforeItsUploadWaitsOnIt) {
    writeLevel("ahead", 9);
    brisk::Retained<InfoLevel> level(new InfoLevel("ahead"));
    level->release();
    GamePlayCache::getInstance()->preloadAhead(level.get());
    stage().frames(1);  // the frame that asks for the scene sheet, well before its turn to go up
    rewriteSceneFiles(9);
    EXPECT_EQ(layersBuiltFor(9), 5u) << "the sheet's picture and frame list, waited on and taken";
    const brisk::ImageFrame* back = brisk::FrameCatalog::shared().frame("scene_back_0.png");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->texture(), nullptr);
    EXPECT_EQ(back->texture()->contentSizeInPixels(), brisk::Size(24, 8)) << "the picture decoded ahead";
    GamePlayCache::getInstance()->levelBuilt();
    EXPECT_EQ(FrameListsAhead::size(), 0u) << "the start's frame lists are done with";
}

TEST_F(LevelStartAheadTest, AReadAheadOfOneLevelGivesAnotherNothing) {
    writeLevel("first", 9);
    writeLevel("second", 10);
    brisk::Retained<InfoLevel> first(new InfoLevel("first"));
    first->release();
    // The other level is read before the frame that would ask for the first one's scene sheet.
    GamePlayCache::getInstance()->preloadAhead(first.get());
    rapidjson::Document document;
    ASSERT_TRUE(ResourceUnit::loadJson(document, ResourceLevel::resourceType, "second"));
    stage().frames(1);
    rewriteSceneFiles(9);
    EXPECT_EQ(layersBuiltFor(9), 2u) << "scene 9 was never asked for: only the cloud layers";

    // Asked for, then another scene built: that one comes from its own files.
    writeLevel("first", 9);
    GamePlayCache::getInstance()->preloadAhead(first.get());
    stage().frames(1);
    EXPECT_EQ(layersBuiltFor(10), 5u);
    const std::string sceneTen = package().file(LevelView::scenePathOf(10) + ".png");
    EXPECT_EQ(brisk::FrameCatalog::shared().frame("scene_back_0.png")->texture(),
              brisk::TextureStore::shared().textureForKey(sceneTen));
}

}  // namespace
