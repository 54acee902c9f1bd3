#pragma once

#include "flow/MenuOpener.h"

// The menus' side of the flow's seam: makes the home scene, the skin picker and the chest overlay. One
// instance, entered as the seam's holder when the library is loaded.
class MenuScenesOpener : public MenuOpener {
public:
    brisk::Scene* createHomeScene() override;
    brisk::Node* createSkinPicker() override;
    bool openChestOverlay(brisk::Node* layer, int chestId, const brisk::Vec2& point) override;
};
