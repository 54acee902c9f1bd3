// The shared gameplay-scene world: what it sets up is what later game tests stand on.
#include "tests/src/support/GameSceneTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/DataCoder.h"
#include "core/GameIOTools.h"
#include "engine/input/InputRouter.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchListener.h"
#include "engine/render/ColorLayer.h"
#include "platform/SystemManager.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::GameScene;
using testsupport::GameSceneOptions;

// Builds a GameScene under different options and checks what a test gets from it: pixels and saved
// pictures, touches routed to a listener, pools and saves on disk, and the host's answers. The
// options are fixed before construction, because the constructor loads data and makes the stage
// from them. The pools and services are process-wide singletons, so the tests reach them directly
// as well as through the scene.
constexpr std::uint32_t kRed = 0xff0000ffu;

TEST(GameSceneTest, DrawnSceneShowsThePortraitCanvasPointForPixelAndSavesScreenshots) {
    GameSceneOptions options;
    options.drawn = true;
    GameScene game(options);
    // Without a renderer draw() returns an empty image, so stop here before any pixel is read.
    ASSERT_TRUE(game.canDraw());
    // Red over the upper half of the design canvas.
    game.scene()->addChild(brisk::ColorLayer::create({255, 0, 0, 255}, 720.0f, 640.0f));
    game.scene()->children().back()->setPosition({0.0f, 640.0f});
    const brisk::Image frame = game.draw();
    ASSERT_EQ(frame.width(), 720);
    ASSERT_EQ(frame.height(), 1280);
    EXPECT_EQ(GameScene::atScene(frame, {360.0f, 1200.0f}), kRed);
    // The canvas is drawn one point per pixel and rows count from the top: y 641 lands on row 639,
    // the last red one, and y 638 on row 642, just below the edge.
    EXPECT_EQ(GameScene::atScene(frame, {1.0f, 641.0f}), kRed);
    EXPECT_NE(GameScene::atScene(frame, {1.0f, 638.0f}), kRed);
    EXPECT_NE(GameScene::atScene(frame, {360.0f, 300.0f}), kRed);

    // The variable is set only around the screenshot call and cleared before the assertions, since
    // a failing ASSERT returns at once and would leave it set for later tests.
    testsupport::TempFolder shots;
    ::setenv("GAME_SCENE_SHOTS", shots.path().c_str(), 1);
    const std::string path = game.screenshot("upper_half_red");
    ::unsetenv("GAME_SCENE_SHOTS");
    ASSERT_EQ(path, shots.path() + "upper_half_red.png");
    brisk::Image saved;
    ASSERT_TRUE(saved.loadFile(path));
    EXPECT_EQ(GameScene::atScene(saved, {360.0f, 1200.0f}), kRed);
}

TEST(GameSceneTest, TouchesArriveInScenePointsThroughTheRouter) {
    GameScene game;
    std::vector<brisk::Vec2> seen;
    brisk::Node* floor = brisk::Node::create();
    floor->setContentSize({720.0f, 1280.0f});
    game.scene()->addChild(floor);
    brisk::TouchListener* listener = brisk::TouchListener::create();
    listener->onBegan = [&seen](brisk::Touch* touch, brisk::Event*) {
        seen.push_back(touch->location());
        return true;
    };
    listener->onEnded = [&seen](brisk::Touch* touch, brisk::Event*) { seen.push_back(touch->location()); };
    game.stage().inputRouter().addListener(listener, floor);

    game.tap({100.0f, 1100.0f});
    game.drag({100.0f, 200.0f}, {600.0f, 200.0f});
    // The tap and the drag each add a begin and an end; the drag's ten moves have no handler here.
    // Index 0 is therefore the tap's start and index 3 the drag's end.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_NEAR(seen[0].x, 100.0f, 0.5f);
    EXPECT_NEAR(seen[0].y, 1100.0f, 0.5f);
    EXPECT_NEAR(seen[3].x, 600.0f, 0.5f);
    EXPECT_NEAR(seen[3].y, 200.0f, 0.5f);
}

TEST(GameSceneTest, ShippedPackageLoadsRealPoolsAndSavesGoToTheTempFolder) {
    GameSceneOptions options;
    options.shippedPackage = true;
    GameScene game(options);
    EXPECT_GT(LevelPool::getInstance()->unitCount(), 0u);
    EXPECT_GT(LevelListPool::getInstance()->unitCount(), 0u);

    game.player().saveData();
    EXPECT_TRUE(std::filesystem::exists(game.dataRoot() + "UserData/" + UserPropertyData::kName + ".sav"));
    EXPECT_EQ(GameIOTools::getInstance()->getDataRootPath(), game.dataRoot());
}

TEST(GameSceneTest, EachSceneStartsOnFreshServicesAndItsOwnFolders) {
    std::string firstRoot;
    {
        // The inner scope ends this scene before `next` is built, so its destructor resets the
        // services and restores the engine's paths first.
        GameScene game;
        firstRoot = game.dataRoot();
        game.writePool("InfoShop", R"({"InfoShop":[{"id":7}]})");
        EXPECT_EQ(ShopPool::getInstance()->unitCount(), 0u);  // loaded before the file existed
        game.reloadData();
        EXPECT_EQ(ShopPool::getInstance()->unitCount(), 1u);
    }
    GameScene next;
    EXPECT_NE(next.dataRoot(), firstRoot);
    EXPECT_EQ(GameIOTools::getInstance()->getDataRootPath(), next.dataRoot());
    EXPECT_EQ(ShopPool::getInstance()->unitCount(), 0u);
}

TEST(GameSceneTest, JavaHostAnswersTheDeviceQuestions) {
    GameSceneOptions options;
    // The constructor runs this before loading data, then remakes the file layer so that it asks
    // for the device code again.
    options.startHost = testsupport::startTestHost;
    GameScene game(options);
    // The test host's settings ask for German.
    EXPECT_EQ(SystemManager::getInstance()->getLanguage(), "deu");
    EXPECT_EQ(GameIOTools::getInstance()->getDeviceCode(), SystemManager::getInstance()->getDeviceCode());
}

}  // namespace
