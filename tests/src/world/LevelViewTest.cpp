/*
 * Checks the level view, which owns the physics world and the scene's background and cloud layers,
 * and which passes reports from the views inside it to its listener. Scene atlases are written
 * into a test package, and manageSceneBack then loads them and builds the layers. A second fixture
 * covers a level start read ahead: it asks for a level, swaps the scene's files once the workers
 * are idle, and tells from the layers built whether the early copy was used. The frame catalog,
 * texture store, worker queue and gameplay cache are shared, so the order of writing, asking and
 * building matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/FrameListsAhead.h"
#include "data/InfoLevel.h"
#include "engine/base/Log.h"
#include "engine/base/WorkerQueue.h"
#include "engine/render/FrameCatalog.h"
#include "engine/render/TextureStore.h"
#include "level/ResourceLevel.h"
#include "tests/engine/render/AtlasTestSupport.h"
#include "tests/src/support/EventJournal.h"
#include "tests/src/support/GameWorldRoot.h"
#include "tests/src/support/LevelFiles.h"
#include "world/GamePlayCache.h"
#include "world/GamePlayTimer.h"
#include "world/LevelView.h"

namespace {

class LevelViewTest : public testsupport::GameWorldRoot {
protected:
    // The base class comes first, because it provides the scene the view is added to.
    void SetUp() override {
        GameWorldRoot::SetUp();
        view_ = brisk::createInitialised<LevelView>();
        ASSERT_NE(view_, nullptr);
        scene()->addChild(view_);
    }

    // A scene atlas "Texture/Scene/<scene>/cache" in the test package with the given frames.
    void writeScene(int number, const std::vector<std::string>& frames) {
        const std::string atlas = "Texture/Scene/" + std::to_string(number) + "/cache";
        // The 8 by 8 frames lie side by side, so a sheet of three back pictures is 24 by 8 pixels.
        addFrames(atlas, frames, 8, 8, 0xff8040ffu);
        // Without this, the frames just added would be found in the shared catalog and the load
        // from the package would go untested.
        brisk::FrameCatalog::shared().removeAll();  // the level view loads it itself
        brisk::TextureStore::shared().removeAll();
    }
    brisk::Retained<ResourceLevel> level(int sceneNumber, int clouds) {
        brisk::Retained<ResourceLevel> tree(new ResourceLevel("test"));
        // A new object starts with one reference and Retained takes another; dropping the first
        // leaves the handle as the only owner.
        tree->release();
        tree->scene = sceneNumber;
        tree->cloud = clouds;
        return tree;
    }

    // A plain pointer; the scene holds the view once it has been added.
    LevelView* view_ = nullptr;
};

TEST_F(LevelViewTest, WorldSettingsAndInstance) {
    EXPECT_EQ(LevelView::instance, view_);
    b2Vec2 gravity = view_->getPhysicsWorld()->box2d().GetGravity();
    EXPECT_FLOAT_EQ(gravity.y, -16.0f);
    EXPECT_FLOAT_EQ(view_->getPhysicsParticle()->radius(), 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(view_->getPhysicsParticle()->density(), 0.4f);
    EXPECT_FLOAT_EQ(view_->getPhysicsParticle()->gravityScale(), 0.2f);

    // Set away from zero so that the clearing can be seen.
    GamePlayTimer::currentS = 9.0f;
    LevelView* second = brisk::createInitialised<LevelView>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GamePlayTimer::currentS, 0.0f) << "a new level world clears the clock";
    // The instance pointer follows the newest view, even one that was never added to a scene.
    EXPECT_EQ(LevelView::instance, second);
}

// A view reports to the listener of the world it stands in, however deep, and to no other world's; with
// no listener, or outside any world, reports go nowhere and the shield query answers true.
TEST_F(LevelViewTest, ViewsReportToTheirOwnWorldOnly) {
    // Two worlds stand side by side in one scene, so a report that took the newest instance
    // instead of the view's own parents would reach the wrong journal.
    LevelView* other = brisk::createInitialised<LevelView>();
    ASSERT_NE(other, nullptr);
    scene()->addChild(other);
    testsupport::EventJournal mine, theirs;
    view_->setEvents(&mine);
    other->setEvents(&theirs);
    brisk::Node* holder = brisk::Node::create();
    brisk::Node* deep = brisk::Node::create();
    view_->addChild(holder);
    holder->addChild(deep);
    // The node lies two levels below its world, so the search has to climb past the holder.
    LevelView::eventsOf(deep).onProgress(40);
    LevelView::eventsOf(other).onCheckPoint(7);
    EXPECT_EQ(mine.lines, std::vector<std::string>{"progress 40"});
    EXPECT_EQ(theirs.lines, std::vector<std::string>{"checkPoint 7"});

    view_->setEvents(nullptr);
    GamePlayEvents& none = LevelView::eventsOf(deep);
    EXPECT_EQ(&none, &GamePlayEvents::none());
    // The scene is the parent of the worlds and not inside one, so the search ends without finding
    // a listener.
    EXPECT_EQ(&LevelView::eventsOf(scene()), &GamePlayEvents::none());
    // Every report has to be harmless on the empty listener, including a null argument to
    // onShieldHit.
    none.onUseShield();
    none.onShieldActive();
    none.onShieldHit(nullptr);
    none.onShieldEnd();
    none.onFinishGame({1, 2});
    none.onFinishView();
    none.onPlayerDie();
    none.onGoldEffect();
    none.onCheckPoint(3);
    none.onCollection(1);
    none.onProgress(50);
    // The one call with an answer: without a listener, the shield check says yes.
    EXPECT_TRUE(none.onCheckShield());
    // Still only the progress line from before, so nothing reached the detached journal.
    EXPECT_EQ(mine.lines.size(), 1u);
    // The journal is a local variable and ends with this test body, while the world stays in the
    // scene until later.
    other->setEvents(nullptr);
}

TEST_F(LevelViewTest, LayersMoveByTheirParallaxOnScreen) {
    writeScene(9, {"scene_back_0.png", "scene_back_1.png", "scene_back_2.png", "scene_cloud_0.png"});
    brisk::Retained<ResourceLevel> tree = level(9, 2);
    view_->manageSceneBack(tree.get());
    // Three pictures and the two cloud layers.
    ASSERT_EQ(view_->backLayers().size(), 5u);

    // The position in world space includes the parent's own movement, so it shows what the player
    // sees rather than the layer's offset inside the view.
    auto screen = [this](brisk::Node* node) { return node->nodeToWorldSpace({0, 0}); };
    std::vector<brisk::Vec2> before;
    for (const auto& layer : view_->backLayers()) before.push_back(screen(layer.node));
    view_->setPosition(100.0f, -50.0f);
    // The share of the view's movement that each layer shows on screen. Moving the view by 100
    // shifts the first layer by 16 and the last by 133.3, so far layers lag behind and the nearest
    // runs ahead.
    const float expected[] = {0.16f, 0.11431f, 0.072831f, 1.0f, 1.333333f};
    for (std::size_t i = 0; i < 5; ++i) {
        const brisk::Vec2 moved = screen(view_->backLayers()[i].node) - before[i];
        EXPECT_NEAR(moved.x, 100.0f * expected[i], 1e-3f) << i;
        EXPECT_NEAR(moved.y, -50.0f * expected[i], 1e-3f) << i;
    }
    // A negative order draws this layer behind the view's other content, while the order of 20
    // below draws the second in front.
    EXPECT_EQ(view_->cloudLayer0()->localZOrder(), -1);
    EXPECT_EQ(view_->cloudLayer1()->localZOrder(), 20);
}

TEST_F(LevelViewTest, MissingBackFrameSkipsItsLayerAndNoCloudsScheduleNothing) {
    // The middle picture and the cloud pictures are left out on purpose.
    writeScene(9, {"scene_back_0.png", "scene_back_2.png"});
    brisk::Retained<ResourceLevel> tree = level(9, 2);
    brisk::LogCapture log;
    view_->manageSceneBack(tree.get());
    // A missing picture costs only its own layer; the ones after it are still built.
    EXPECT_EQ(view_->backLayers().size(), 4u) << "two pictures and two cloud layers";
    EXPECT_TRUE(log.contains("scene_back_1.png"));
    view_->resetCloud();
    // The level asks for 2 clouds, so it is the missing picture alone that keeps the step from
    // being scheduled.
    EXPECT_FALSE(view_->isScheduled(&LevelView::updateCloudStep0)) << "no cloud picture";
    EXPECT_EQ(view_->cloudLayer0()->childCount(), 0u);
}

TEST_F(LevelViewTest, CloudsStartAndLaterOnesFadeIn) {
    writeScene(9, {"scene_back_0.png", "scene_back_1.png", "scene_back_2.png", "scene_cloud_0.png", "scene_cloud_1.png"});
    // The cloud pictures are there this time, and only the level's count of 0 holds the clouds
    // back.
    brisk::Retained<ResourceLevel> none = level(9, 0);
    view_->manageSceneBack(none.get());
    view_->resetCloud();
    EXPECT_FALSE(view_->isScheduled(&LevelView::updateCloudStep1)) << "cloud count 0";

    brisk::Retained<ResourceLevel> tree = level(9, 2);
    view_->manageSceneBack(tree.get());
    EXPECT_EQ(view_->cloudFrames().size(), 2u);
    view_->resetCloud();
    EXPECT_TRUE(view_->isScheduled(&LevelView::updateCloudStep0));
    // The starting clouds are checked by limits and not by an exact number.
    EXPECT_GE(view_->cloudLayer0()->childCount(), 3u);
    EXPECT_LE(view_->cloudLayer1()->childCount(), 6u);

    // The last argument asks for the fade, so the sprite starts invisible.
    LevelView::CloudSprite* later = LevelView::CloudSprite::create(view_->cloudFrames()[0], false, true);
    ASSERT_NE(later, nullptr);
    view_->cloudLayer0()->addChild(later);
    EXPECT_EQ(later->opacity(), 0);
    // 1.8 s at 60 frames a second is 108 frames, and one more completes the fade.
    stage().frames(109);  // 1.8 s, the last frame ends the fade
    EXPECT_EQ(later->opacity(), 255);
    view_->clearClouds();
    EXPECT_EQ(view_->cloudLayer0()->childCount(), 0u);
    // Clearing also stops the step, or new clouds would keep coming into the emptied layers.
    EXPECT_FALSE(view_->isScheduled(&LevelView::updateCloudStep0));
}

TEST_F(LevelViewTest, AnotherSceneUnloadsThePreviousAtlas) {
    // Both scenes use the same names for their back pictures; only scene 9 has a cloud frame,
    // which makes it the mark of which atlas is loaded.
    writeScene(9, {"scene_back_0.png", "scene_back_1.png", "scene_back_2.png", "scene_cloud_0.png"});
    writeScene(10, {"scene_back_0.png", "scene_back_1.png", "scene_back_2.png"});
    brisk::Retained<ResourceLevel> first = level(9, 2);
    view_->manageSceneBack(first.get());
    ASSERT_NE(brisk::FrameCatalog::shared().frame("scene_cloud_0.png"), nullptr);
    // Compared after the change of scene: an equal number means one texture went for the one that
    // came.
    const std::size_t textures = brisk::TextureStore::shared().size();

    brisk::Retained<ResourceLevel> second = level(10, 2);
    view_->manageSceneBack(second.get());
    EXPECT_EQ(brisk::FrameCatalog::shared().frame("scene_cloud_0.png"), nullptr) << "scene 9's frames are gone";
    EXPECT_TRUE(view_->cloudFrames().empty());
    EXPECT_EQ(brisk::TextureStore::shared().size(), textures) << "scene 9's texture left, scene 10's came";
    EXPECT_EQ(LevelView::loadedScenePath(), "Texture/Scene/10/cache");

    // The texture is remembered and not the frame, since loading the scene again may make new
    // frame objects over the same picture.
    const brisk::Texture* picture = brisk::FrameCatalog::shared().frame("scene_back_0.png")->texture();
    view_->manageSceneBack(second.get());
    ASSERT_NE(brisk::FrameCatalog::shared().frame("scene_back_0.png"), nullptr) << "the same scene is loaded again";
    EXPECT_EQ(brisk::FrameCatalog::shared().frame("scene_back_0.png")->texture(), picture) << "keeping its picture";
}

// A level start asked for ahead: levels "<name>" on scene sheets of the test package, built into a level
// view as the gameplay view builds them.
class LevelStartAheadTest : public LevelViewTest {
protected:
    // A level document naming `sceneNumber`, whose scene sheet has the three back layers.
    void writeLevel(const std::string& name, int sceneNumber) {
        // For the name ahead and scene 9 the text is {"name":"ahead","scene":9}.
        testsupport::writePackedLevel(package().path(), ResourceLevel::resourceType, name, ".res",
                                      R"({"name":")" + name + R"(","scene":)" + std::to_string(sceneNumber) + "}");
        writeScene(sceneNumber, {"scene_back_0.png", "scene_back_1.png", "scene_back_2.png"});
    }
    // Once the workers are done, the scene's files change to a sheet without back layers: only what was
    // read ahead still gives them.
    void rewriteSceneFiles(int sceneNumber) {
        // The workers may still be reading the old files, and changing them earlier would let the
        // new content slip into the early read.
        brisk::WorkerQueue::shared().waitIdle();
        const std::string sheet = LevelView::scenePathOf(sceneNumber);
        // Two by two white pixels, a size that cannot be mistaken for the 24 by 8 sheet it
        // replaces.
        brisk::testing::writeAtlasPng(package(), sheet + ".png", 2, 2, std::vector<std::uint32_t>(4, 0xffffffffu));
        package().write(sheet + ".plist",
                        brisk::testing::atlasPlist("<key>rewritten.png</key><dict><key>frame</key><string>{{0,0},{2,2}}"
                                                   "</string><key>offset</key><string>{0,0}</string><key>sourceSize</key>"
                                                   "<string>{2,2}</string></dict>",
                                                   2, "cache.png"));
    }
    // The level view's back layers built for the scene: 3 pictures and the 2 cloud layers.
    std::size_t layersBuiltFor(int sceneNumber) {
        // The number returned tells where the sheet came from: 5 when the copy read ahead was
        // used, 2 when only the rewritten files were found, as those have no back pictures.
        brisk::Retained<ResourceLevel> tree = level(sceneNumber, 2);
        // Takes up the messages about missing frames, which are expected when the rewritten sheet
        // is used.
        brisk::LogCapture quiet;
        view_->manageSceneBack(tree.get());
        return view_->backLayers().size();
    }
};

TEST_F(LevelStartAheadTest, TheSceneSheetIsAskedForOnceTheDocumentIsReadAndABuildBeforeItsUploadWaitsOnIt) {
    writeLevel("ahead", 9);
    brisk::Retained<InfoLevel> level(new InfoLevel("ahead"));
    level->release();
    // This starts with the level document; the scene number is known only once that has been read,
    // so the sheet is asked for in a later frame.
    GamePlayCache::getInstance()->preloadAhead(level.get());
    stage().frames(1);  // the frame that asks for the scene sheet, well before its turn to go up
    rewriteSceneFiles(9);
    EXPECT_EQ(layersBuiltFor(9), 5u) << "the sheet's picture and frame list, waited on and taken";
    const brisk::ImageFrame* back = brisk::FrameCatalog::shared().frame("scene_back_0.png");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->texture(), nullptr);
    // Three frames of 8 by 8 make 24 by 8; the rewritten file would give 2 by 2.
    EXPECT_EQ(back->texture()->contentSizeInPixels(), brisk::Size(24, 8)) << "the picture decoded ahead";
    // Tells the cache that the start is over, which lets go of the frame lists read ahead.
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
    // Reading the second level's document here takes the place of the start asked for with the
    // first.
    ASSERT_TRUE(ResourceUnit::loadJson(document, ResourceLevel::resourceType, "second"));
    stage().frames(1);
    rewriteSceneFiles(9);
    // The files were rewritten and nothing was read ahead, so no back picture can be found.
    EXPECT_EQ(layersBuiltFor(9), 2u) << "scene 9 was never asked for: only the cloud layers";

    // Asked for, then another scene built: that one comes from its own files.
    writeLevel("first", 9);
    // The scene files were just written again, so this second request reads a complete sheet.
    GamePlayCache::getInstance()->preloadAhead(first.get());
    stage().frames(1);
    // Scene 10's files were never rewritten, so all three pictures come from them although scene 9
    // was the one read ahead.
    EXPECT_EQ(layersBuiltFor(10), 5u);
    // A texture loaded from a file is kept in the store under its full path, so an equal pointer
    // proves the picture is scene 10's own.
    const std::string sceneTen = package().file(LevelView::scenePathOf(10) + ".png");
    EXPECT_EQ(brisk::FrameCatalog::shared().frame("scene_back_0.png")->texture(),
              brisk::TextureStore::shared().textureForKey(sceneTen));
}

}  // namespace
