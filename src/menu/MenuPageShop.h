#pragma once

#include "menu/MenuPage.h"

class ShopLayer;

// The store tab: hosts one item shop.
class MenuPageShop : public MenuPage {
public:
    static MenuPageShop* create();
    bool init() override;
    // Slides the shop away, then leaves.
    void exitPage() override;
    ShopLayer* shop() const { return _shop; }

    MenuPageShop() = default;

private:
    ShopLayer* _shop = nullptr;
};
