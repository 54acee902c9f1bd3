#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/BallSkinPool.h"
#include "data/InfoLevel.h"
#include "data/LevelData.h"
#include "data/LevelListPool.h"
#include "data/LevelPool.h"
#include "data/LevelSPool.h"
#include "data/SaveClock.h"
#include "data/UserPropertyData.h"
#include "engine/input/InputRouter.h"
#include "engine/scene/Stage.h"
#include "flow/GamePlayResult.h"
#include "flow/GamePlayScene.h"
#include "tests/src/support/GameWorldRoot.h"
#include "ui/TextController.h"

namespace flowtest {

// The game flow's test ground: the sample package with fresh pools, save documents and texts, on a
// fixed wall clock, and the gameplay world's caches and stage. `openLevel` opens a level as the level
// page does: a new scene replaces the running one, then prepareGame.
class FlowSceneRoot : public testsupport::GameWorldRoot {
protected:
    static constexpr std::int64_t kNoon = 20000LL * SaveClock::kSecondsPerDay + 43200;

    void SetUp() override {
        SaveClock::setSecondsForTesting(kNoon);
        resetData();
        GameWorldRoot::SetUp();
        GamePlayScene::gameResult = GamePlayScene::GameResult();
        GamePlayScene::gotDoubleReward = false;
    }
    void TearDown() override {
        GameWorldRoot::TearDown();
        resetData();
        SaveClock::setForTesting(nullptr);
    }
    static void resetData() {
        LevelData::destroyInstance();
        UserPropertyData::destroyInstance();
        LevelListPool::destroyInstance();
        LevelPool::destroyInstance();
        LevelSPool::destroyInstance();
        BallSkinPool::destroyInstance();
        TextController::destoryInstance();
    }

    // A new player on this device: the saves are gone and the documents start afresh.
    void forgetSaves() {
        resetData();
        const std::filesystem::path saves = std::filesystem::path(dataRoot()) / GameIOTools::kSaveFolder;
        std::filesystem::remove_all(saves);
        std::filesystem::create_directories(saves);
    }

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

    // The page of the given class in the scene's page layer, or null.
    template <typename Page>
    static Page* pageIn(GamePlayScene* scene) {
        for (brisk::Node* child : scene->getPauseUI()->children())
            if (auto* page = dynamic_cast<Page*>(child)) return page;
        return nullptr;
    }

    void tap(const brisk::Vec2& scenePoint) {
        stage().touchBegin(1, scenePoint);
        stage().touchEnd(1, scenePoint);
    }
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
