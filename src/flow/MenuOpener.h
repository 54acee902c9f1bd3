#pragma once

#include "engine/math/Vec2.h"

namespace brisk {
class Node;
class Scene;
}  // namespace brisk

// What the game flow opens that lives in the menus: the home scene (after the title, and on the way
// out of a level), the in-level skin picker and the chest overlay. The menus sit above the flow and
// include it; the flow reaches them only through this seam: the menus' opener (MenuScenesOpener) is
// entered as its holder when the library is loaded.
class MenuOpener {
public:
    virtual ~MenuOpener() = default;

    using Holder = MenuOpener* (*)();

    // The menus' opener; until they have entered theirs, this base, which opens nothing.
    static MenuOpener& menus();
    static void enterHolder(Holder holder);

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
