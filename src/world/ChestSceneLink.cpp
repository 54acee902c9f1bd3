#include "world/ChestSceneLink.h"

#include "flow/GamePlayScene.h"

namespace {

ChestSceneLink* g_testLink = nullptr;

// The running gameplay scene as the chest sees it.
class GamePlaySceneChestLink final : public ChestSceneLink {
public:
    void pauseGameChest() override { GamePlayScene::instance->pauseGameChest(); }
    // The chest overlay is not part of the game yet: no overlay, so the chest gives play back at once.
    bool openChestOverlay(int, const brisk::Vec2&) override { return false; }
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
