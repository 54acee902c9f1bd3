#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/InfoLevel.h"
#include "data/LevelData.h"
#include "data/LevelPool.h"
#include "data/LevelSPool.h"
#include "data/UserPropertyData.h"
#include "engine/platform/OffscreenRenderView.h"
#include "engine/scene/Stage.h"
#include "flow/GamePlayPauseShield.h"
#include "flow/GamePlayResult.h"
#include "flow/GamePlayScene.h"
#include "tests/src/support/GameSceneTest.h"
#include "world/GamePlayCache.h"
#include "world/GamePlayView.h"

namespace flowtest {

// The game flow's test ground: the gameplay-scene fixture on the shipped sample package with the JVM
// host, plus what the flow's tests share. `openLevel` opens a level as the level page does: a new scene
// replaces the running one, then prepareGame.
class FlowSceneRoot : public testsupport::GameSceneTest {
protected:
    testsupport::GameSceneOptions options() const override {
        testsupport::GameSceneOptions options;
        options.drawn = drawn();
        options.startHost = testsupport::startTestHost;
        options.shippedPackage = true;
        return options;
    }
    virtual bool drawn() const { return false; }

    void SetUp() override {
        // The scene's camera node and blur mask draw into textures: a GL context must exist, drawn or not.
        ASSERT_NE(brisk::OffscreenRenderView::sharedForTests(), nullptr);
        GameSceneTest::SetUp();
        GamePlayScene::gameResult = GamePlayScene::GameResult();
        GamePlayScene::gotDoubleReward = false;
    }

    kittest::KitStage& stage() { return game().kit(); }
    // The documents as a new process reads them back from their files.
    void resetData() { game().reloadData(); }
    // A new player on this device: the saves are gone and the documents start afresh.
    void forgetSaves() {
        const std::filesystem::path saves = std::filesystem::path(game().dataRoot()) / GameIOTools::kSaveFolder;
        std::filesystem::remove_all(saves);
        std::filesystem::create_directories(saves);
        game().reloadData();
    }
    testsupport::TempFolder& package() { return game().package_; }

    static UserPropertyData& player() { return *UserPropertyData::getInstance(); }
    static InfoLevel* normalLevel(int id) { return static_cast<InfoLevel*>(LevelPool::getInstance()->findUnit(id)); }
    static InfoLevel* skinLevel(int id) { return static_cast<InfoLevel*>(LevelSPool::getInstance()->findUnit(id)); }

    // A player past the first level: "firstPlay" cleared, the given balls.
    static void returningPlayer(int balls = 5) {
        player().firstPlay = false;
        player().ball.setValue(balls);
    }

    GamePlayScene* openLevel(InfoLevel* level, bool start = true) {
        GamePlayScene* scene = GamePlayScene::create();
        EXPECT_NE(scene, nullptr);
        if (scene == nullptr) return nullptr;
        brisk::Stage::shared().replaceScene(scene);
        scene->prepareGame(level, start);
        stage().frames(1);
        return scene;
    }

    // A returning player's first level, in play and settled.
    GamePlayScene* playFirstLevel() {
        returningPlayer();
        GamePlayScene* scene = openLevel(normalLevel(1001));
        settle(1.0f);
        return scene;
    }
    // The first death revives for the start's life; the second, past a checkpoint, offers the death page.
    void dieTwicePastACheckpoint(GamePlayScene* scene) {
        scene->updateCheckPoint(30);
        for (int death = 0; death < 2; ++death) {
            scene->getPlayView()->events().onPlayerDie();
            settle(2.5f);
        }
    }
    // The shield offer as the start makes it: the world paused and blurred under it.
    void offerAShield(GamePlayScene* scene) {
        scene->resumeGame();
        scene->pauseGame();
        GamePlayPauseShield* offer = GamePlayPauseShield::create();
        ASSERT_NE(offer, nullptr);
        scene->getPauseUI()->removeAllChildren();
        scene->getPauseUI()->addChild(offer, 3);
        settle();
    }

    // The page of the given class in the scene's page layer, or null.
    template <typename Page>
    static Page* pageIn(GamePlayScene* scene) {
        for (brisk::Node* child : scene->getPauseUI()->children())
            if (auto* page = dynamic_cast<Page*>(child)) return page;
        return nullptr;
    }

    void tap(const brisk::Vec2& scenePoint) { game().touch(scenePoint); }
    // Taps the centre of a node as the player would.
    void tapNode(brisk::Node* node) {
        ASSERT_NE(node, nullptr);
        const brisk::Size size = node->contentSize();
        tap(node->nodeToWorldSpace(brisk::Vec2(size.width / 2, size.height / 2)));
    }
    // Lets pages finish sliding in (0.4 s) and a little more.
    void settle(float seconds = 0.6f) { stage().frames(static_cast<int>(seconds * 60.0f) + 1); }
};

}  // namespace flowtest
