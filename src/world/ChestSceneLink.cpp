#include "world/ChestSceneLink.h"

#include "flow/GamePlayScene.h"
#include "menu/ChestLayer.h"

namespace {

ChestSceneLink* g_testLink = nullptr;

// The running gameplay scene as the chest sees it.
class GamePlaySceneChestLink final : public ChestSceneLink {
public:
    void pauseGameChest() override { GamePlayScene::instance->pauseGameChest(); }
    // The overlay goes into the scene's page layer; marking the chest opened and resuming are its own work.
    bool openChestOverlay(int chestId, const brisk::Vec2& point) override {
        ChestLayer* overlay = ChestLayer::create();
        if (overlay == nullptr) return false;
        overlay->setChestID(chestId);
        GamePlayScene::instance->getPauseUI()->addChild(overlay);
        overlay->setChsetPoint(point);
        return true;
    }
    void resumeGameChest() override { GamePlayScene::instance->resumeGameChest(); }
};

}  // namespace

ChestSceneLink* ChestSceneLink::running() {
    if (g_testLink != nullptr) return g_testLink;
    if (GamePlayScene::instance == nullptr) return nullptr;
    static GamePlaySceneChestLink link;
    return &link;
}

void ChestSceneLink::setRunningForTesting(ChestSceneLink* link) { g_testLink = link; }
