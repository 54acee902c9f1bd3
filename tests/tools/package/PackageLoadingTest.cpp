// The package as the game loads it at play: sprite sheets through the file layer's loader (the
// compressed texture first), frame animations through the kit's animation cache with the atlases their
// descriptions name, monster records with their animations and bodies, and level covers.
#include <gtest/gtest.h>

#include "Animate/FrameDescription.h"
#include "Animate/FrameResource.h"
#include "core/GameIOTools.h"
#include "data/LevelPool.h"
#include "engine/base/DrainPool.h"
#include "engine/platform/Files.h"
#include "engine/platform/OffscreenRenderView.h"
#include "engine/render/FrameCatalog.h"
#include "engine/render/Image.h"
#include "engine/render/ImageFrame.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureStore.h"
#include "level/ResourceLevel.h"
#include "tests/src/support/ServiceReset.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/package/PackageTestSupport.h"

namespace {

using namespace packagetest;

// Points the shared file layer at the built package for one test at a time. Whatever the game
// writes goes to a temporary folder, and the earlier paths are put back afterwards, since the file
// layer outlives the fixture and later tests in the same process use it too.
class PackageLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before any texture is loaded. A fatal failure in SetUp makes GoogleTest skip the
        // test body.
        ASSERT_NE(brisk::OffscreenRenderView::sharedForTests(), nullptr);
        // Both old values must be read before the setters below replace them, as TearDown has no
        // other copy.
        savedSearch_ = brisk::Files::shared().searchPaths();
        savedWritable_ = brisk::Files::shared().writablePath();
        brisk::Files::shared().setSearchPaths({packageDir() + "/"});
        brisk::Files::shared().setWritablePath(writable_.path());
        reset();
    }
    void TearDown() override {
        reset();
        brisk::Files::shared().setSearchPaths(savedSearch_);
        brisk::Files::shared().setWritablePath(savedWritable_);
    }
    // Runs at both ends of a test. The animation test depends on it, because it expects an empty
    // frame catalogue at its start.
    static void reset() { testsupport::resetAll(); }
    static GameIOTools& io() { return *GameIOTools::getInstance(); }

    testsupport::TempFolder writable_;
    brisk::DrainPool pool_;
    std::vector<std::string> savedSearch_;
    std::string savedWritable_;
};

// The expected frames come from the package's sources, not from the built sheet, so a frame lost
// during the build shows up here.
TEST_F(PackageLoadingTest, SheetsLoadThroughTheFileLayerWithEveryFrame) {
    for (const auto& atlas : promisedAtlases()) {
        SCOPED_TRACE(atlas.first);
        brisk::Texture* texture = io().loadFrameRes(atlas.first);
        ASSERT_NE(texture, nullptr);
        brisk::Image png;
        // The PNG is decoded on its own as the reference for the size, whichever file of the sheet
        // the loader picked.
        ASSERT_TRUE(png.loadFile(packageDir() + "/" + atlas.first + ".png"));
        EXPECT_EQ(texture->pixelsWide(), png.width());
        EXPECT_EQ(texture->pixelsHigh(), png.height());
        for (const PromisedFrame& frame : atlas.second) {
            brisk::ImageFrame* loaded = brisk::FrameCatalog::shared().frame(frame.name);
            ASSERT_NE(loaded, nullptr) << frame.name;
            // Compares pointers, so a frame of the same name that still belongs to an earlier
            // sheet fails. The catalogue is not cleared between sheets in this test.
            EXPECT_EQ(loaded->texture(), texture) << frame.name;
        }
    }
}

TEST_F(PackageLoadingTest, BatchedFramesShareTheirBatchesTexture) {
    // The death burst and the wind sprites are drawn in one batch on the burst texture; each scene's
    // layers and clouds on their scene atlas.
    brisk::Texture* burst = io().loadFrameRes("Texture/BallDeadBoom");
    ASSERT_NE(burst, nullptr);
    int batched = 0;
    // Kept in a variable because the loop refers to a list inside the map, which has to live until
    // the loop ends.
    const auto atlases = promisedAtlases();
    for (const PromisedFrame& frame : atlases.at("Texture/BallDeadBoom")) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_TRUE(frame.name.rfind("wind/", 0) == 0 || frame.name.rfind("ballboom/", 0) == 0) << frame.name;
        EXPECT_EQ(brisk::FrameCatalog::shared().frame(frame.name)->texture(), burst) << frame.name;
        ++batched;
    }
    // 32 + 30 = 62 frames. The loop checks just what the list holds, so without this count a
    // shortened list would pass.
    EXPECT_EQ(batched, 4 * 8 + 5 * 6);
    for (int scene = 0; scene < 4; ++scene) {
        // The four scenes use the same frame names. Clearing first means that a name found below
        // was brought by this scene's sheet.
        brisk::FrameCatalog::shared().removeAll();
        brisk::Texture* sheet = io().loadFrameRes("Texture/Scene/" + std::to_string(scene) + "/cache");
        ASSERT_NE(sheet, nullptr) << scene;
        for (const char* name : {"scene_back_0.png", "scene_back_1.png", "scene_back_2.png", "scene_cloud_0.png"}) {
            ASSERT_NE(brisk::FrameCatalog::shared().frame(name), nullptr) << scene << " " << name;
            EXPECT_EQ(brisk::FrameCatalog::shared().frame(name)->texture(), sheet) << scene << " " << name;
        }
    }
}

TEST_F(PackageLoadingTest, AnimationsBringTheirOwnAtlases) {
    rapidjson::Document sources;
    ASSERT_TRUE(readSourceJson("animations.json", sources));
    // With nothing in the catalogue and no sheet loaded by the test, the frames can come only from
    // what the animation itself loads.
    ASSERT_EQ(brisk::FrameCatalog::shared().size(), 0u);
    for (const auto& item : sources["animations"].GetArray()) {
        const std::string name = item["name"].GetString();
        FrameResource* animation = FrameResource::getAnimationByName(name);
        ASSERT_NE(animation, nullptr) << name;
        std::string text;
        // The description is read and parsed a second time, apart from the animation cache, to
        // give an independent frame count.
        io().readJsonBuffer(text, FrameResource::kFolder + name);
        FrameDescription description;
        ASSERT_TRUE(FrameDescription::parse(text, description));
        EXPECT_GT(animation->getFrameCount(), 1) << name;
        EXPECT_EQ(animation->getFrameCount(), static_cast<int>(description.frames.size())) << name;
        // The source holds a double and the animation a float, so the value is narrowed before
        // comparing.
        EXPECT_FLOAT_EQ(animation->getDelay(), static_cast<float>(item["delay"].GetDouble())) << name;
    }
}

TEST_F(PackageLoadingTest, MonstersGetTheirAnimationsAndLevelsTheirCovers) {
    std::vector<int> ids;
    LevelPool::getInstance()->getAllUnitId(ids);
    int monsters = 0;
    for (int id : ids) {
        // The cast is unchecked and relies on the level pool holding InfoLevel units.
        const auto* info = static_cast<InfoLevel*>(LevelPool::getInstance()->findUnit(id));
        SCOPED_TRACE(info->name);
        rapidjson::Document doc;
        ASSERT_TRUE(ResourceUnit::loadJson(doc, ResourceLevel::resourceType, info->name));
        ResourceLevel level(doc);
        for (const ResourceMonster* m : level.monsters) {
            // The name is built from the type number: type 3 looks for "monster_3".
            FrameResource* animation = FrameResource::getAnimationByName("monster_" + std::to_string(m->monsterType));
            ASSERT_NE(animation, nullptr) << m->name;
            EXPECT_GT(animation->getFrameCount(), 1) << m->name;
            // The record takes the same shared animation, once its reader is wired to the cache.
            if (m->animation != nullptr) {
                EXPECT_EQ(m->animation, animation) << m->name;
            }
            EXPECT_TRUE(m->hasBodyShape()) << m->name;
            ++monsters;
        }
        brisk::Retained<brisk::ImageFrame> cover(io().getIconSpriteFrame("Texture/face/" + info->cover));
        ASSERT_TRUE(cover);
        EXPECT_EQ(cover->originalSize(), brisk::Size(512, 512)) << "the cover itself, not the fallback icon";
    }
    // Counts monster records over all levels, not different types. It also keeps the test from
    // passing when the pool lists no levels.
    EXPECT_GE(monsters, 15);
}

}  // namespace
