/*
 * Checks the vertical switcher, whose strip is linked from the bottom up while its items are
 * numbered from the top down. The "left" end is therefore the bottom one, `_prevUnit` lies below a
 * cell and holds the following item, and `_nextUnit` lies above it and holds the earlier one. The
 * fixture builds a switcher with its listener and origin set before the insertion, then moves it
 * by touches along y or by direct calls. Much of what is tested is that this reversal holds after
 * inserting, dragging and selecting.
 */
#include "ui/ItemScrollSwitcherY.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/ItemScrollUnit.h"
#include "tests/src/support/KitWorld.h"
#include "tests/src/support/ScrollRemoval.h"

namespace {

using brisk::Vec2;

// A vertical switcher 400 x 600 at (360, 640), spacing 100, focus scale 1.2, driven by real touches.
class ItemScrollSwitcherYTest : public kittest::KitWorld {
protected:
    ItemScrollSwitcherY* make(const Vec2& focus, int items, int origin = 0) {
        // The half step is 100 * (1.2 + 1) / 2 = 110.
        ItemScrollSwitcherY* switcher = ItemScrollSwitcherY::create({400, 600}, focus, 100.0f, 1.2f);
        switcher->setPosition(360, 640);
        scene()->addChild(switcher);
        switcher->setOnUnitSelected([this](int i) { selected.push_back(i); });
        switcher->setOriginConfirm(origin);
        switcher->insertUnits(items, [] { return ItemScrollUnit::create(); });
        return switcher;
    }
    // Cell indices from the bottom of the strip up.
    static std::vector<int> bottomUp(ItemScrollSwitcherY* s) {
        // Follows `_nextUnit` upwards, so in a correct strip the indices fall by one at each step.
        std::vector<int> out;
        for (ItemScrollUnit* c = s->getLeftUnit(); c != nullptr; c = c->_nextUnit) out.push_back(c->getCurrentIndex());
        return out;
    }
    void drag(float dy) {
        Vec2 at(360, 640);
        stage().touchBegin(1, at);
        for (int i = 0; i < 10; ++i) {
            at.y += dy / 10.0f;
            stage().touchMove(1, at);
            stage().frames(1);
        }
        stage().touchEnd(1, at);
    }
    std::vector<int> selected;
};

TEST_F(ItemScrollSwitcherYTest, SlotsFollowTheFocusPosition) {
    ItemScrollSwitcherY* centred = make({0, 0}, 0);
    EXPECT_EQ(centred->getLeftSlots(), 4);
    EXPECT_EQ(centred->getRightSlots(), 4);
    // Raising the focus by 100, one spacing, moves one slot from above to below: 4 and 4 become 5
    // and 3. The slots are known without any items.
    ItemScrollSwitcherY* high = make({0, 100}, 0);
    EXPECT_EQ(high->getLeftSlots(), 5);  // cells below the focus
    EXPECT_EQ(high->getRightSlots(), 3);
    EXPECT_GE(high->getLeftSlots(), high->getRightSlots());
    EXPECT_EQ(high->getSpeedPosition(Vec2(3, 7)), 7.0f);
}

TEST_F(ItemScrollSwitcherYTest, TheFirstItemIsAtTheTopAndLaterOnesBelow) {
    ItemScrollSwitcherY* s = make({0, 0}, 10, 2);
    // Two earlier items above, six later ones below (eight cells around index 2).
    EXPECT_EQ(bottomUp(s), (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(s->getFocusUnit()->getCurrentIndex(), 2);
    EXPECT_LT(s->getFocusUnit()->_prevUnit->positionY(), 0.0f);
    EXPECT_GT(s->getFocusUnit()->_nextUnit->positionY(), 0.0f);
    EXPECT_EQ(selected, std::vector<int>{2});
}

TEST_F(ItemScrollSwitcherYTest, DraggingUpBringsTheFollowingItems) {
    ItemScrollSwitcherY* s = make({0, 0}, 20, 5);
    drag(160.0f);
    EXPECT_GT(s->getFocusIndex(), 5);
    const int raised = s->getFocusIndex();
    // Lets the strip come to rest before the next touch. The glide may carry the focus past
    // `raised`, so the drag back is twice as long as the first one.
    for (int i = 0; i < 600 && (s->isGliding() || s->isSettling()); ++i) stage().frames(1);
    drag(-320.0f);
    EXPECT_LT(s->getFocusIndex(), raised);
    // The strip stays a consecutive run of items, top to bottom.
    const std::vector<int> cells = bottomUp(s);
    for (std::size_t i = 1; i < cells.size(); ++i) EXPECT_EQ(cells[i], cells[i - 1] - 1);
}

TEST_F(ItemScrollSwitcherYTest, SelectingGivesIndicesOutwardFromTheFocus) {
    ItemScrollSwitcherY* s = make({0, 0}, 20, 5);
    selected.clear();
    s->selectUnit(12);
    EXPECT_EQ(s->getFocusUnit()->getCurrentIndex(), 12);
    EXPECT_EQ(s->getFocusUnit()->positionY(), 0.0f);
    EXPECT_EQ(s->getFocusUnit()->_prevUnit->getCurrentIndex(), 13);
    EXPECT_EQ(s->getFocusUnit()->_nextUnit->getCurrentIndex(), 11);
    EXPECT_EQ(selected, std::vector<int>{12});
}

TEST_F(ItemScrollSwitcherYTest, TheEndsStopTheStrip) {
    ItemScrollSwitcherY* s = make({0, 0}, 1);
    s->moveUnits(200.0f);
    // The strip has a single item, so both moves are held at half the half step, 110 / 2 = 55,
    // above and below the focus position.
    EXPECT_FLOAT_EQ(s->getFocusUnit()->positionY(), s->getHalfStep() * 0.5f);
    EXPECT_EQ(s->getScrollSpeed(), 0.0f);
    s->moveUnits(-400.0f);
    EXPECT_FLOAT_EQ(s->getFocusUnit()->positionY(), -s->getHalfStep() * 0.5f);
}

TEST_F(ItemScrollSwitcherYTest, EachCallbackMayRemoveTheSwitcher) {
    kittest::expectEachCallbackMayRemoveTheScroll(
        stage(),
        [] {
            ItemScrollSwitcherY* s = ItemScrollSwitcherY::create({400, 600}, {0, 0}, 100.0f, 1.2f);
            if (s != nullptr) s->setPosition(360, 640);
            return s;
        },
        Vec2(360, 640),
        {kittest::ScrollCallback::SelectedOnInsert, kittest::ScrollCallback::SelectedOnSelect,
                                                  kittest::ScrollCallback::SelectedWhileDragged, kittest::ScrollCallback::CellSelected,
                                                  kittest::ScrollCallback::CellResetOnInsert, kittest::ScrollCallback::CellResetOnSelect});
}

}  // namespace
