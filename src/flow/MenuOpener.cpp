#include "flow/MenuOpener.h"

namespace {
MenuOpener* g_menus = nullptr;
}  // namespace

MenuOpener& MenuOpener::menus() {
    static MenuOpener nothing;
    return g_menus != nullptr ? *g_menus : nothing;
}

void MenuOpener::enter(MenuOpener* menus) { g_menus = menus; }
