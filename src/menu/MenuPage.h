#pragma once

#include "engine/scene/Node.h"

// Base of every page the home scene shows. The scene calls `exitPage` on the current page when another
// page replaces it; each kind of page animates out and removes itself.
class MenuPage : public brisk::Node {
public:
    static MenuPage* create();
    // The base leaves at once.
    virtual void exitPage();

    MenuPage() = default;
};
