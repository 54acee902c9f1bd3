/*
 * Hosts a ShopLayer as a menu page; leaving starts the shop's slide-out, whose end callback
 * removes the page from its parent.
 */
#include "menu/MenuPageShop.h"

#include "menu/ShopLayer.h"

MenuPageShop* MenuPageShop::create() { return brisk::createInitialised<MenuPageShop>(); }

bool MenuPageShop::init() {
    if (!MenuPage::init()) return false;
    _shop = ShopLayer::create();
    if (_shop != nullptr) addChild(_shop, 1);
    return true;
}

void MenuPageShop::exitPage() {
    if (_shop == nullptr) return;
    _shop->layerOut([this]() { removeFromParent(true); });
}
