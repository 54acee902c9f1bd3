#include "menu/MenuScenesOpener.h"

#include "menu/ChestLayer.h"
#include "menu/GameMenuScene.h"
#include "menu/GamePlaySkin.h"

namespace {
// Holds no state, so one instance serves from its first use to the process's end.
MenuOpener* menuScenes() {
    static MenuScenesOpener opener;
    return &opener;
}
[[maybe_unused]] const bool g_menusEntered = (MenuOpener::enterHolder(&menuScenes), true);
}  // namespace

brisk::Scene* MenuScenesOpener::createHomeScene() { return GameMenuScene::create(); }

brisk::Node* MenuScenesOpener::createSkinPicker() { return GamePlaySkin::create(); }

bool MenuScenesOpener::openChestOverlay(brisk::Node* layer, int chestId, const brisk::Vec2& point) {
    ChestLayer* overlay = ChestLayer::create();
    if (overlay == nullptr) return false;
    overlay->setChestID(chestId);
    layer->addChild(overlay);
    overlay->setChsetPoint(point);
    return true;
}
