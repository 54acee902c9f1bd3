#include "menu/MenuScenesOpener.h"

#include "menu/ChestLayer.h"
#include "menu/GameMenuScene.h"
#include "menu/GamePlaySkin.h"

namespace {
// Holds no state, so it may live from the library's load to its unload.
MenuScenesOpener g_opener;
}  // namespace

MenuScenesOpener::MenuScenesOpener() { MenuOpener::enter(this); }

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
