/*
 * Builds a bare page; leaving takes it straight off its parent.
 */
#include "menu/MenuPage.h"

MenuPage* MenuPage::create() { return brisk::createInitialised<MenuPage>(); }

void MenuPage::exitPage() { removeFromParent(true); }
