#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/src/support/DestructionProbe.h"
#include "tests/src/support/KitStage.h"
#include "ui/ItemScrollSwitcher.h"
#include "ui/ItemScrollUnit.h"

namespace kittest {

// The callbacks of the scroll family that a page may answer by closing (removing the scroll).
enum class ScrollCallback {
    SelectedOnInsert,    // the scroll's selection report while the items go in
    SelectedOnSelect,    // the same report after `selectUnit`
    SelectedWhileDragged,
    CellSelected,        // the focused cell's own report, while the items go in
    CellResetOnInsert,   // a cell told its item while the items go in
    CellResetOnSelect,   // the same while `selectUnit` refills the cells
};

// For each callback: a fresh scroll made by `make` (already placed so that its centre is at
// `centre`) sits alone on the scene; the callback removes it; the scroll must finish its own work on
// a live node and be freed afterwards.
inline void expectEachCallbackMayRemoveTheScroll(KitStage& stage, const std::function<ItemScrollSwitcher*()>& make,
                                                 const brisk::Vec2& centre, const std::vector<ScrollCallback>& callbacks) {
    for (const ScrollCallback which : callbacks) {
        SCOPED_TRACE(static_cast<int>(which));
        ItemScrollSwitcher* scroll = make();
        ASSERT_NE(scroll, nullptr);
        stage.scene()->addChild(scroll);
        const auto gone = DestructionProbe::attachTo(scroll);
        stage.frames(1);  // the scene is the scroll's only holder now
        int removals = 0;
        auto remove = [scroll, &removals] {
            if (removals++ == 0) scroll->removeFromParent();
        };
        auto factory = [&] {
            ItemScrollUnit* cell = ItemScrollUnit::create();
            if (which == ScrollCallback::CellSelected) cell->setOnSelectedUnit(remove);
            if (which == ScrollCallback::CellResetOnInsert) cell->setOnUnitReset([remove](int) { remove(); });
            return cell;
        };
        if (which == ScrollCallback::SelectedOnInsert) scroll->setOnUnitSelected([remove](int) { remove(); });
        scroll->insertUnits(30, factory);
        switch (which) {
            case ScrollCallback::SelectedOnSelect:
                scroll->setOnUnitSelected([remove](int) { remove(); });
                scroll->selectUnit(20);
                break;
            case ScrollCallback::CellResetOnSelect:
                for (ItemScrollUnit* c = scroll->getLeftUnit(); c != nullptr; c = c->_nextUnit) {
                    c->setOnUnitReset([remove](int) { remove(); });
                }
                scroll->selectUnit(20);
                break;
            case ScrollCallback::SelectedWhileDragged:
                scroll->setOnUnitSelected([remove](int) { remove(); });
                stage.touchBegin(1, centre);
                stage.touchMove(1, centre + brisk::Vec2(-30, -30));
                stage.frames(3);
                stage.touchEnd(1, centre + brisk::Vec2(-30, -30));
                break;
            default: break;
        }
        EXPECT_GT(removals, 0);
        stage.frames(1);
        EXPECT_TRUE(*gone);
    }
}

}  // namespace kittest
