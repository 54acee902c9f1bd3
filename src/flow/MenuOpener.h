#pragma once

#include "engine/math/Vec2.h"

namespace brisk {
class Node;
class Scene;
}  // namespace brisk

// What the game flow opens that lives in the menus: the home scene (after the title, and on the way
// out of a level), the in-level skin picker and the chest overlay. The menus sit above the flow and
// include it; the flow reaches them only through this seam, which the menus fill in once, when the
// library is loaded (MenuScenesOpener).
class MenuOpener {
public:
    virtual ~MenuOpener() = default;

    // The menus' opener; until they enter theirs, one that opens nothing.
    static MenuOpener& menus();
    // Entered by the menus' opener when the library is loaded.
    static void enter(MenuOpener* menus);

    // A new home scene (autoreleased), or null when it cannot be made.
    virtual brisk::Scene* createHomeScene() { return nullptr; }
    // A new skin picker page (autoreleased), or null when it cannot be made.
    virtual brisk::Node* createSkinPicker() { return nullptr; }
    // Makes the overlay for the chest `chestId`, adds it to `layer` and starts its picture at `point` of
    // the overlay's space. False when no overlay could be made.
    virtual bool openChestOverlay(brisk::Node* /*layer*/, int /*chestId*/, const brisk::Vec2& /*point*/) {
        return false;
    }
};
