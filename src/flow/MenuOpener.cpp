/*
 * Hands out the entered menu opener, or a shared one that opens nothing.
 */
#include "flow/MenuOpener.h"

#include "core/HeldAbove.h"

MenuOpener& MenuOpener::menus() {
    static MenuOpener nothing;
    return HeldAbove<MenuOpener>::held(nothing);
}

void MenuOpener::enterHolder(Holder holder) { HeldAbove<MenuOpener>::enter(holder); }
