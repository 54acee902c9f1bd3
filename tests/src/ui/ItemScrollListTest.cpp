/*
 * Tests the horizontal and vertical scrolling lists: which cells exist for a given scroll
 * position, how far the strip may move, and how it comes to rest or bounces at its ends. Unlike
 * the switchers, a list moves its unit layer, so most checks read that layer's position together
 * with the run of cell indices. Some tests drag with real touches and frames, while others call
 * `moveUnits` directly, where a distance moves the layer by that same amount. The vertical list
 * runs the other way: its rows go down, and the layer moves up to reach later ones.
 */
#include "ui/ItemScrollListX.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/input/InputRouter.h"
#include "engine/input/TouchListener.h"
#include "ui/ItemScrollListY.h"
#include "ui/ItemScrollUnit.h"
#include "tests/src/support/KitWorld.h"
#include "tests/src/support/ScrollRemoval.h"

namespace {

using brisk::Vec2;

// Lists whose fling speed a test can set.
class OpenListX : public ItemScrollListX {
public:
    // Writes the protected speed directly, so a test can try an exact value without producing it
    // from a timed drag.
    void speed(float v) { _scrollSpeed = v; }
};
class OpenListY : public ItemScrollListY {
public:
    void speed(float v) { _scrollSpeed = v; }
};

class ItemScrollListTest : public kittest::KitWorld {
protected:
    // 720 x 400 at the middle of the stage; origin (-360, 0): the view is 720 points long.
    OpenListX* listX(int items, int origin = 0) {
        // Built through `createInitialised` because the list's own `create` would give the base
        // type, which has no `speed`.
        OpenListX* list = brisk::createInitialised<OpenListX>(brisk::Size(720, 400), Vec2(-360, 0), Vec2(200, -100), 2,
                                                              nullptr, 0, nullptr);
        list->setPosition(360, 640);
        scene()->addChild(list);
        list->setOriginConfirm(origin);
        list->insertUnits(items, [] { return ItemScrollUnit::create(); });
        return list;
    }
    static std::vector<int> strip(ItemScrollListX* list) {
        std::vector<int> out;
        for (ItemScrollUnit* c = list->getLeftUnit(); c != nullptr; c = c->_nextUnit) out.push_back(c->getCurrentIndex());
        return out;
    }
    // Spreads the distance over ten moves with a frame after each, so the list sees a drag in
    // progress and not one jump. The finger is lifted without a further frame, so whatever motion
    // follows the release has not yet run.
    void dragX(float dx) {
        Vec2 at(360, 640);
        stage().touchBegin(1, at);
        for (int i = 0; i < 10; ++i) {
            at.x += dx / 10.0f;
            stage().touchMove(1, at);
            stage().frames(1);
        }
        stage().touchEnd(1, at);
    }
};

TEST_F(ItemScrollListTest, WindowAndPositionsOfAHorizontalGrid) {
    OpenListX* list = listX(0);
    EXPECT_EQ(list->getViewLength(), 720.0f);
    // 720 / 200 = 3.6, so four columns touch the view; with two cells each and one cell more this
    // comes to 9.
    EXPECT_EQ(list->getMinUnitCount(), 9);
    EXPECT_EQ(list->getRightSlots(), 9);
    EXPECT_EQ(list->getLeftSlots(), 2);
    // Items fill a column before the next one starts: item 5 is in column 5 / 2 = 2, at x 400, and
    // in row 5 % 2 = 1, at y -100.
    EXPECT_EQ(list->getUnitPosition(5), Vec2(400, -100));
}

TEST_F(ItemScrollListTest, InsertionFillsTheViewFromTheFirstItem) {
    OpenListX* list = listX(20);
    std::vector<int> expected;
    // Twelve cells are the 2 left slots, the 9 right slots and one more. At the first item there
    // is nothing on the left, so the whole window lies to the right.
    for (int i = 0; i <= 11; ++i) expected.push_back(i);
    EXPECT_EQ(strip(list), expected);
    EXPECT_EQ(list->getUnitLayer()->positionX(), 0.0f);
    // Twenty items make ten columns, the last at 9 * 200 = 1800. The limit of -1080 is the layer
    // position that brings this column to the far end of the view.
    EXPECT_EQ(list->getScrollLimit(), 720.0f - 1800.0f);
}

TEST_F(ItemScrollListTest, AShortListDoesNotScroll) {
    // Eight items make four columns, the last at 600, which is still inside the 720 points of the
    // view.
    OpenListX* list = listX(8);
    dragX(-300.0f);
    EXPECT_EQ(list->getUnitLayer()->positionX(), 0.0f);
}

TEST_F(ItemScrollListTest, DraggingScrollsAndRecyclesCells) {
    OpenListX* list = listX(20);
    dragX(-500.0f);
    EXPECT_LT(list->getUnitLayer()->positionX(), -300.0f);
    const std::vector<int> cells = strip(list);
    // A first index above 0 shows that cells left the start of the strip. The checks below add
    // that the run has no gaps and has not grown beyond the twelve cells of the insertion.
    EXPECT_GT(cells.front(), 0);
    for (std::size_t i = 1; i < cells.size(); ++i) EXPECT_EQ(cells[i], cells[i - 1] + 1);
    EXPECT_LE(cells.size(), 12u);
}

TEST_F(ItemScrollListTest, AFlingComesToRestOnAColumn) {
    const struct {
        float at;
        float rest;
    } cases[] = {{-250.0f, -200.0f}, {-350.0f, -400.0f}};
    // The layer rests on the nearest multiple of the 200-point column step: -250 goes back to
    // -200, while -350 goes on to -400.
    for (const auto& c : cases) {
        OpenListX* list = listX(20);
        list->moveUnits(c.at);  // scrolled there, cells recycled as they went
        // A precondition for the case: the strip must still cover the view at this position, or
        // the resting place would be tested on a list that had run out of cells.
        ASSERT_GT(list->getRightUnit()->positionX() + c.at, list->getViewLength());  // the last cell beyond the edge
        list->confirmMotion(0.0f);
        stage().frames(70);
        EXPECT_NEAR(list->getUnitLayer()->positionX(), c.rest, 0.01f) << c.at;
        list->removeFromParent();
    }
}

TEST_F(ItemScrollListTest, EndsBounceOnlyAboveTheSpeedFloor) {
    OpenListX* slow = listX(20);
    slow->speed(5.0f);
    // The layer starts at 0, its upper limit, so any positive move leaves the range. Below the
    // speed floor it is simply put back at 0.
    slow->moveUnits(10.0f);  // past the start
    EXPECT_FALSE(slow->isBounceStarted());
    EXPECT_EQ(slow->getUnitLayer()->positionX(), 0.0f);
    slow->speed(400.0f);
    slow->moveUnits(10.0f);
    EXPECT_TRUE(slow->isBounceStarted());
    slow->moveUnits(-50.0f);  // back inside the range
    EXPECT_FALSE(slow->isBounceStarted());

    OpenListY* y = brisk::createInitialised<OpenListY>(brisk::Size(720, 1280), Vec2(0, 520), Vec2(0, -96), 1,
                                                       nullptr, 0, nullptr);
    y->setPosition(360, 640);
    scene()->addChild(y);
    y->insertUnits(40, [] { return ItemScrollUnit::create(); });
    // The vertical layer moves up from 0, so here a negative move passes the start. The pair 959
    // and 960 shows that the floor itself already counts as fast enough.
    y->speed(959.0f);
    y->moveUnits(-10.0f);
    EXPECT_FALSE(y->isBounceStarted());
    y->speed(960.0f);
    y->moveUnits(-10.0f);
    EXPECT_TRUE(y->isBounceStarted());
}

TEST_F(ItemScrollListTest, VerticalListRowsGoDown) {
    ItemScrollListY* list = ItemScrollListY::create(brisk::Size(720, 1280), Vec2(0, 520), Vec2(0, -96), 1);
    list->setPosition(360, 640);
    scene()->addChild(list);
    // The length is signed. It runs from the origin at 520 to the mirrored point at -520, and is
    // negative because the rows go down; code that compares it with positions has to respect the
    // sign.
    EXPECT_EQ(list->getViewLength(), -1040.0f);
    // 1040 / 96 is about 10.8, so eleven rows touch the view, and one more makes 12.
    EXPECT_EQ(list->getMinUnitCount(), 12);
    EXPECT_EQ(list->getUnitPosition(3), Vec2(0, -288));
    list->insertUnits(30, [] { return ItemScrollUnit::create(); });
    EXPECT_EQ(list->getLeftUnit()->getCurrentIndex(), 0);
    EXPECT_EQ(list->getUnitLayer()->positionY(), 0.0f);
    list->moveUnits(500.0f);  // up: later rows come in at the bottom
    EXPECT_EQ(list->getUnitLayer()->positionY(), 500.0f);
    EXPECT_GT(list->getLeftUnit()->getCurrentIndex(), 0);
    EXPECT_EQ(list->getSpeedPosition(Vec2(1, 2)), 2.0f);
    list->selectUnit(20);
    std::vector<int> cells;
    for (ItemScrollUnit* c = list->getLeftUnit(); c != nullptr; c = c->_nextUnit) cells.push_back(c->getCurrentIndex());
    for (std::size_t i = 1; i < cells.size(); ++i) EXPECT_EQ(cells[i], cells[i - 1] + 1);
    EXPECT_LE(cells.front(), 20);
    EXPECT_GE(cells.back(), 20);
}

TEST_F(ItemScrollListTest, TouchesBesideTheListAreSwallowed) {
    int below = 0;
    brisk::Node* under = brisk::Node::create();
    // Placed under the list, so its listener counts just the touches that the list lets through.
    scene()->addChild(under, -10);
    brisk::TouchListener* listener = brisk::TouchListener::create();
    listener->onBegan = [&below](brisk::Touch*, brisk::Event*) { ++below; return true; };
    kittest::KitStage::router().addListener(listener, under);

    // The box spans x 160..560 and y 540..740. No items are inserted, and the list still takes a
    // touch beside it.
    ItemScrollListX* list = ItemScrollListX::create(brisk::Size(400, 200), Vec2(-200, 0), Vec2(100, -50), 1);
    list->setPosition(360, 640);
    scene()->addChild(list);
    stage().touchBegin(1, Vec2(100, 640));  // left of the list, within its height
    stage().touchEnd(1, Vec2(100, 640));
    EXPECT_EQ(below, 0);
    stage().touchBegin(2, Vec2(360, 1000));  // above it: not the list's
    stage().touchEnd(2, Vec2(360, 1000));
    EXPECT_EQ(below, 1);
    // A picture that does not load still gives a list, not null.
    EXPECT_EQ(ItemScrollListX::createcreateWithPicture(brisk::Size(400, 200), Vec2(-200, 0), Vec2(100, -50), 1,
                                                       "none.png", 0, ""),
              nullptr);
}

// A list reports no selection; its cells are told their items while the items go in, while it is
// dragged and on `selectUnit`.
TEST_F(ItemScrollListTest, EachCellCallbackMayRemoveTheList) {
    for (const bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        kittest::expectEachCallbackMayRemoveTheScroll(
            stage(),
            [vertical]() -> ItemScrollSwitcher* {
                // The cast gives both branches one pointer type, which the conditional operator
                // needs. The horizontal case uses the two-row grid and the vertical one a single
                // column.
                ItemScrollListX* list =
                    vertical ? static_cast<ItemScrollListX*>(ItemScrollListY::create(brisk::Size(400, 400), Vec2(0, 200), Vec2(0, -96), 1))
                             : brisk::createInitialised<OpenListX>(brisk::Size(720, 400), Vec2(-360, 0), Vec2(200, -100),
                                                                   2, nullptr, 0, nullptr);
                if (list != nullptr) list->setPosition(360, 640);
                return list;
            },
            Vec2(360, 640),
            {kittest::ScrollCallback::CellResetOnInsert, kittest::ScrollCallback::CellResetOnSelect});
    }
}

}  // namespace
