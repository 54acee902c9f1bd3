// The title scene on the sample package: the consent box, the stored consent, the tilt layers and the
// start into the first level or the home scene; and the developer level list.
#include <gtest/gtest.h>

#include "core/FrameListsAhead.h"
#include "core/GameIOTools.h"
#include "engine/base/Random.h"
#include "engine/input/TouchListener.h"
#include "engine/platform/Settings.h"
#include "engine/render/FontFace.h"
#include "engine/render/GLWorkAhead.h"
#include "engine/render/ImageButton.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureStore.h"
#include "flow/GameDebugScene.h"
#include "flow/GameFrontScene.h"
#include "level/ResourceUnit.h"
#include "menu/GameMenuScene.h"
#include "tests/src/flow/FlowSceneRoot.h"
#include "tests/src/support/Shots.h"
#include "ui/SmartLabel.h"

namespace {

using brisk::Settings;
using brisk::Stage;
using brisk::Vec2;
using flowtest::FlowSceneRoot;

class GameFrontSceneTest : public FlowSceneRoot {
protected:
    void SetUp() override {
        FlowSceneRoot::SetUp();
        Settings::shared().remove(GameFrontScene::kConsentKey);
    }
    void TearDown() override {
        Settings::shared().remove(GameFrontScene::kConsentKey);
        FlowSceneRoot::TearDown();
    }
    GameFrontScene* showTitle() {
        GameFrontScene* title = GameFrontScene::create();
        EXPECT_NE(title, nullptr);
        Stage::shared().replaceScene(title);
        stage().frames(1);
        return title;
    }
    // A touch on the picture away from the buttons.
    void touchTitle() { tap(Vec2(360, 900)); }
};

TEST_F(GameFrontSceneTest, UntickingTheBoxHidesTheLabelAndBlocksTheStart) {
    GameFrontScene* title = showTitle();
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->getTick(), nullptr);
    EXPECT_TRUE(title->getCheckBox()->isVisible());
    EXPECT_TRUE(title->getTick()->isVisible()) << "shown ticked";

    tapNode(title->getCheckBox());
    EXPECT_FALSE(title->getTick()->isVisible());
    EXPECT_FALSE(title->getStartLabel()->isVisible());
    touchTitle();
    settle(0.6f);
    EXPECT_EQ(Stage::shared().runningScene(), title);
    EXPECT_EQ(Settings::shared().getInt(GameFrontScene::kConsentKey, 0), 0);

    tapNode(title->getCheckBox());
    EXPECT_TRUE(title->getStartLabel()->isVisible());
}

TEST_F(GameFrontSceneTest, ANewPlayerGoesStraightIntoTheFirstLevel) {
    ASSERT_TRUE(player().firstPlay);
    GameFrontScene* title = showTitle();
    ASSERT_NE(title, nullptr);
    touchTitle();
    EXPECT_EQ(Settings::shared().getInt(GameFrontScene::kConsentKey, 0), 1) << "stored before the fade";
    EXPECT_FALSE(title->getTouchListener()->isEnabled()) << "no touch during the fade";
    settle(0.6f);
    auto* scene = dynamic_cast<GamePlayScene*>(Stage::shared().runningScene());
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->getLevelInfo(), nullptr);
    EXPECT_EQ(scene->getLevelInfo()->id, 1001) << "entry 0 of the level list";
    EXPECT_TRUE(GamePlayScene::gameResult.played);
}

TEST_F(GameFrontSceneTest, AReturningPlayerWithStoredConsentGoesHome) {
    Settings::shared().setInt(GameFrontScene::kConsentKey, 1);
    returningPlayer();
    GameFrontScene* title = showTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->getCheckBox()->isVisible());
    EXPECT_FALSE(title->getPrivacyButton()->isVisible());
    EXPECT_TRUE(title->getTick()->isVisible()) << "hidden but ticked, so any touch starts";
    touchTitle();
    settle(0.6f);
    EXPECT_NE(dynamic_cast<GameMenuScene*>(Stage::shared().runningScene()), nullptr);
}

TEST_F(GameFrontSceneTest, LayersReachTheirTiltWithinEightSamples) {
    GameFrontScene* title = showTitle();
    ASSERT_NE(title, nullptr);
    const float factors[] = {1.0f, 0.666667f, 0.166667f, -0.333333f, -0.666667f};
    for (int i = 0; i < GameFrontScene::kTiltSamples; ++i) title->updatePosition(Vec2(72, -36));
    for (int layer = 0; layer < GameFrontScene::kLayers; ++layer) {
        EXPECT_NEAR(title->getLayer(layer)->positionX(), 72 * factors[layer], 1e-3) << layer;
        EXPECT_NEAR(title->getLayer(layer)->positionY(), -36 * factors[layer], 1e-3) << layer;
    }
    // One sample moves only an eighth of the way.
    title->updatePosition(Vec2(72 + 80, -36));
    EXPECT_NEAR(title->getLayer(0)->positionX(), 82.0f, 1e-3);
}

// The whole game on the shipped package, drawn, with the Java host.
testsupport::GameSceneOptions shippedGameDrawn() {
    testsupport::GameSceneOptions options;
    options.drawn = true;
    options.startHost = testsupport::startTestHost;
    options.shippedPackage = true;
    return options;
}

// The first level as a new player sees it a second after the title's touch: the same pixels whether its
// pictures, document, programs and render targets came ahead during the fade or were all made when the
// fade ended.
TEST(GameFrontSceneLevelStart, TheFirstLevelLooksTheSameWhetherItsPicturesCameAheadOrNot) {
    ASSERT_NE(brisk::OffscreenRenderView::sharedForTests(), nullptr);
    const auto firstLevelPicture = [](bool ahead) {
        testsupport::GameScene game(shippedGameDrawn());
        brisk::Random::seed(7);
        GameFrontScene* title = GameFrontScene::create();
        EXPECT_NE(title, nullptr);
        Stage::shared().replaceScene(title);
        game.frames(1);
        game.tap(Vec2(360, 900));
        // Without the pictures and the document on their way, the start loads everything itself.
        if (!ahead) {
            brisk::TextureStore::shared().removeAll();
            ResourceUnit::dropJsonAhead();
            FrameListsAhead::dropAll();
            brisk::GLWorkAhead::shared().clear();
            brisk::RenderTarget::dropSpares();
        }
        game.frames(brisk::TextureStore::kUploadLeadFrames + 2);
        const std::string sheet = GameIOTools::getInstance()->getCorrectFilePath("Texture/GamePlay-0.pvr.ccz");
        EXPECT_EQ(Stage::shared().runningScene(), title) << "still fading";
        EXPECT_EQ(brisk::TextureStore::shared().textureForKey(sheet) != nullptr, ahead)
            << "the first gameplay sheet is up during the fade only when asked for ahead";
        game.runFor(1.2f);
        EXPECT_NE(dynamic_cast<GamePlayScene*>(Stage::shared().runningScene()), nullptr);
        return game.draw();
    };
    const brisk::Image ahead = firstLevelPicture(true);
    const brisk::Image loaded = firstLevelPicture(false);
    testsupport::saveShot(ahead, "level_start_ahead");
    ASSERT_FALSE(ahead.empty());
    ASSERT_EQ(ahead.width(), loaded.width());
    ASSERT_EQ(ahead.height(), loaded.height());
    int differing = 0;
    for (int y = 0; y < ahead.height(); ++y)
        for (int x = 0; x < ahead.width(); ++x) differing += ahead.rgbaAt(x, y) != loaded.rgbaAt(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0) << "pixels that differ between the two starts";
}

// The frame that builds the first level makes no program, no framebuffer and no glyph: the title's fade
// made the camera node's, the blur mask's and the buttons' programs and targets and the HUD's glyphs
// ahead. Left to that frame, it makes them all.
TEST(GameFrontSceneLevelStart, TheFrameBuildingTheLevelMakesNoProgramFramebufferOrGlyphWhenTheFadeMadeThem) {
    ASSERT_NE(brisk::OffscreenRenderView::sharedForTests(), nullptr);
    struct Made {
        std::uint64_t programs = 0, framebuffers = 0, glyphs = 0;
    };
    const auto buildFrames = [](bool ahead) {
        testsupport::GameScene game(shippedGameDrawn());
        // What earlier scenes of the process left does not count: the cache keeps its standard programs only.
        brisk::ShaderCache& cache = brisk::ShaderCache::shared();
        cache.clear();
        for (const char* key : {brisk::ShaderCache::kTextureColor, brisk::ShaderCache::kTextureColorMvp,
                                brisk::ShaderCache::kColor, brisk::ShaderCache::kAlphaTextureColor,
                                brisk::ShaderCache::kAlphaTest})
            EXPECT_NE(cache.program(key), nullptr) << key;
        // Nor do the glyphs of earlier tests' labels.
        brisk::FontFace::removeUnused();
        GameFrontScene* title = GameFrontScene::create();
        EXPECT_NE(title, nullptr);
        Stage::shared().replaceScene(title);
        game.frames(1);
        game.tap(Vec2(360, 900));
        if (!ahead) brisk::GLWorkAhead::shared().clear();
        // The level is built in the fade's last frame and shown from the next: both count.
        Made last, beforeLast;
        for (int frame = 0; frame < 120 && dynamic_cast<GamePlayScene*>(Stage::shared().runningScene()) == nullptr; ++frame) {
            const std::uint64_t programs = brisk::ShaderProgram::buildCount();
            const std::uint64_t framebuffers = brisk::RenderTarget::framebufferCount();
            const std::uint64_t glyphs = brisk::FontFace::rasterizedCount();
            game.frames(1);
            beforeLast = last;
            last = {brisk::ShaderProgram::buildCount() - programs, brisk::RenderTarget::framebufferCount() - framebuffers,
                    brisk::FontFace::rasterizedCount() - glyphs};
        }
        EXPECT_NE(dynamic_cast<GamePlayScene*>(Stage::shared().runningScene()), nullptr);
        Made made{last.programs + beforeLast.programs, last.framebuffers + beforeLast.framebuffers,
                  last.glyphs + beforeLast.glyphs};
        // The level's first frames draw the HUD, whose outlines and shadows are asked for there.
        const std::uint64_t glyphs = brisk::FontFace::rasterizedCount();
        game.frames(1);
        made.glyphs += brisk::FontFace::rasterizedCount() - glyphs;
        return made;
    };
    const Made ahead = buildFrames(true);
    EXPECT_EQ(ahead.programs, 0u);
    EXPECT_EQ(ahead.framebuffers, 0u);
    EXPECT_EQ(ahead.glyphs, 0u);
    const Made late = buildFrames(false);
    EXPECT_EQ(late.programs, 4u) << "the camera node's three effects and the blur";
    EXPECT_EQ(late.framebuffers, 3u) << "the camera node's texture and the blur mask's two";
    EXPECT_GT(late.glyphs, 0u) << "the HUD's counters";
}

class GameDebugSceneTest : public FlowSceneRoot {};

TEST_F(GameDebugSceneTest, ListsTheNamesOfTheDeveloperFile) {
    struct Case {
        const char* file;
        std::size_t names;
    } cases[] = {{R"({"levels":["level_01","level_02","level_s1"]})", 3}, {R"({"other":[]})", 0}, {"not json", 0}};
    for (const Case& c : cases) {
        package().write(GameDebugScene::kLevelFile, c.file);
        GameDebugScene* debug = GameDebugScene::create();
        ASSERT_NE(debug, nullptr);
        EXPECT_EQ(GameDebugScene::_nameList.size(), c.names) << c.file;
        Stage::shared().replaceScene(debug);
        stage().frames(1);
        debug->openLevel(0);
        EXPECT_EQ(Stage::shared().runningScene(), debug) << "opening an entry changes nothing";
    }
}

}  // namespace
