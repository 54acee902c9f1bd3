/*
 * Exercises the card stack's layout, movement, selection and reporting by calling it directly
 * instead of sending it touches. The fixture sets the listener and the origin before it inserts
 * the cards, and collects the reported indices in `selected`. The tests read the result back
 * through the cells' own links, from the left end along `_nextUnit`, and through the focused
 * cell's position, scale and z order. Insertion itself reports an index, so a test that counts
 * later reports has to clear `selected` first.
 */
#include "ui/ItemScrollCard.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/ItemScrollUnit.h"
#include "tests/src/support/KitWorld.h"
#include "tests/src/support/ScrollRemoval.h"

namespace {

// A stack with spacing 100 and focus scale 1.5 (half step 125) on the kit's stage.
class ItemScrollCardTest : public kittest::KitWorld {
protected:
    ItemScrollCard* stack(int items, int origin = 0) {
        ItemScrollCard* card = ItemScrollCard::create(brisk::Size(600, 300), brisk::Vec2(0, 0), 100.0f, 1.5f);
        card->setPosition(360, 640);
        scene()->addChild(card);
        // Set before the insertion, which already reports the focused index; a listener added
        // afterwards would miss that report.
        card->setOnUnitSelected([this](int index) { selected.push_back(index); });
        card->setOriginConfirm(origin);
        card->insertUnits(items, [] { return ItemScrollUnit::create(); });
        return card;
    }
    static std::vector<int> indices(ItemScrollCard* card) {
        std::vector<int> out;
        for (ItemScrollUnit* cell = card->getLeftUnit(); cell != nullptr; cell = cell->_nextUnit) {
            out.push_back(cell->getCurrentIndex());
        }
        return out;
    }
    std::vector<int> selected;
};

TEST_F(ItemScrollCardTest, InsertionStacksTheNeighboursUnderTheFocusedCard) {
    ItemScrollCard* card = stack(3);
    EXPECT_EQ(card->getLeftSlots(), 2);
    EXPECT_EQ(card->getRightSlots(), 2);
    EXPECT_EQ(indices(card), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(card->getLeftUnit(), card->getFocusUnit());  // nothing on the left
    ItemScrollUnit* one = card->getFocusUnit()->_nextUnit;
    ItemScrollUnit* two = one->_nextUnit;
    // Both later cards lie one spacing from the centre, not at the half step of 125 and beyond.
    // They share the same x, so only the z order, falling from 2 to 0, decides which one shows.
    EXPECT_EQ(one->positionX(), 100.0f);
    EXPECT_EQ(two->positionX(), 100.0f);
    EXPECT_EQ(card->getFocusUnit()->localZOrder(), 2);
    EXPECT_EQ(one->localZOrder(), 1);
    EXPECT_EQ(two->localZOrder(), 0);
    EXPECT_EQ(card->getFocusUnit()->scale(), 1.5f);
    EXPECT_EQ(selected, std::vector<int>{0});
}

TEST_F(ItemScrollCardTest, LayoutPilesTheOuterCardsUnderTheNeighbours) {
    ItemScrollCard* card = stack(5, 2);
    ItemScrollUnit* focused = card->getFocusUnit();
    focused->setPositionX(50.0f);
    card->resetUnitPosition();
    // The scale falls in proportion to the distance from the centre, reaching 1 at the half step:
    // 1.5 - 0.5 * 50 / 125 = 1.3. The left neighbour is at 50 - 125 = -75, which gives 1.5 - 0.5 *
    // 75 / 125 = 1.2.
    EXPECT_FLOAT_EQ(focused->scale(), 1.3f);
    EXPECT_FLOAT_EQ(focused->_prevUnit->scale(), 1.2f);
    EXPECT_FLOAT_EQ(focused->_prevUnit->positionX(), -75.0f);
    // Unlimited, the outer cards would follow from the scales: -75 - 100 * (1.2 + 1) / 2 = -185
    // and 50 + 100 * (1.3 + 1) / 2 = 165. Both are held at one spacing from the centre.
    EXPECT_FLOAT_EQ(focused->_prevUnit->_prevUnit->positionX(), -100.0f);  // not -185
    EXPECT_FLOAT_EQ(focused->_nextUnit->positionX(), 100.0f);             // not 165
}

TEST_F(ItemScrollCardTest, MovesAreScaledAndReportedEveryStep) {
    ItemScrollCard* card = stack(5, 2);
    selected.clear();
    const float before = card->getFocusUnit()->positionX();
    card->moveUnits(10.0f);
    EXPECT_FLOAT_EQ(card->getFocusUnit()->positionX(), before + 15.0f);
    card->moveUnits(0.0f);
    EXPECT_EQ(selected, (std::vector<int>{2, 2}));  // also when the focus did not change
    // Moves are multiplied by the focus scale, so the card is now at 15 + 35 * 1.5 = 67.5, beyond
    // the 62.5 where the focus passes on.
    card->moveUnits(35.0f);  // past half the half step: the card on the left comes on top
    EXPECT_EQ(card->getFocusIndex(), 1);
    EXPECT_EQ(card->getFocusUnit()->localZOrder(), 2);
    EXPECT_EQ(card->getFocusUnit()->_nextUnit->localZOrder(), 1);
}

TEST_F(ItemScrollCardTest, ASingleCardStopsAtTheEdge) {
    ItemScrollCard* card = stack(1);
    card->moveUnits(100.0f);
    // The move asks for 100 * 1.5 = 150 but is held at half the half step, 125 / 2. The way back
    // is limited in the same manner.
    EXPECT_FLOAT_EQ(card->getFocusUnit()->positionX(), 62.5f);
    EXPECT_EQ(card->getScrollSpeed(), 0.0f);
    card->moveUnits(-200.0f);
    EXPECT_FLOAT_EQ(card->getFocusUnit()->positionX(), -62.5f);
}

TEST_F(ItemScrollCardTest, SelectingJumpsWithTheCardsItHas) {
    ItemScrollCard* card = stack(10, 4);
    EXPECT_EQ(indices(card), (std::vector<int>{2, 3, 4, 5, 6}));
    selected.clear();
    card->selectUnit(7);
    EXPECT_EQ(indices(card), (std::vector<int>{5, 6, 7, 8, 9}));
    EXPECT_EQ(card->getFocusUnit()->getCurrentIndex(), 7);
    EXPECT_EQ(card->getFocusUnit()->positionX(), 0.0f);
    EXPECT_EQ(card->getFocusUnit()->scale(), 1.5f);
    EXPECT_EQ(selected, std::vector<int>{7});
}

TEST_F(ItemScrollCardTest, AnEmptyFactoryMakesNoCards) {
    ItemScrollCard* card = ItemScrollCard::create(brisk::Size(600, 300), brisk::Vec2(0, 0), 100.0f, 1.5f);
    scene()->addChild(card);
    card->insertUnits(4, nullptr);
    EXPECT_EQ(card->getFocusUnit(), nullptr);
    EXPECT_NE(ItemScrollCard::createWithPicture(brisk::Size(600, 300), brisk::Vec2(0, 0), 100.0f, 1.5f, "none.png", 4),
              nullptr);
}

// The stack reports its selection only (its cells are not told they are focused).
TEST_F(ItemScrollCardTest, EachCallbackMayRemoveTheStack) {
    // `CellSelected` is left out of the cases below because this stack never triggers it.
    kittest::expectEachCallbackMayRemoveTheScroll(
        stage(),
        [] {
            ItemScrollCard* s = ItemScrollCard::create(brisk::Size(600, 300), brisk::Vec2(0, 0), 100.0f, 1.5f);
            if (s != nullptr) s->setPosition(360, 640);
            return s;
        },
        brisk::Vec2(360, 640),
        {kittest::ScrollCallback::SelectedOnInsert, kittest::ScrollCallback::SelectedOnSelect,
                                                  kittest::ScrollCallback::SelectedWhileDragged,
                                                  kittest::ScrollCallback::CellResetOnInsert, kittest::ScrollCallback::CellResetOnSelect});
}

}  // namespace
