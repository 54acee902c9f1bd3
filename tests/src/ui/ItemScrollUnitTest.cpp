/*
 * Checks a scroll cell without any scroll view around it: which reset calls reach its callback,
 * and how the links between neighbouring cells are walked to give a distance in steps.
 */
#include "ui/ItemScrollUnit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ItemScrollUnit, ResetRunsOnlyForANewIndexAndDoResetRunsAgain) {
    brisk::Retained<ItemScrollUnit> cell(ItemScrollUnit::create());
    std::vector<int> resets;
    int selected = 0;
    cell->setOnUnitReset([&](int i) { resets.push_back(i); });
    cell->setOnSelectedUnit([&] { ++selected; });
    EXPECT_EQ(cell->getCurrentIndex(), -1);
    cell->resetUnit(3);
    cell->resetUnit(3);
    // This call skips the comparison with the current index, so 3 is recorded a second time, while
    // the repeated resetUnit(3) above recorded nothing.
    cell->doResetUnit();
    cell->resetUnit(4);
    EXPECT_EQ(resets, (std::vector<int>{3, 3, 4}));
    cell->selectUnit();
    EXPECT_EQ(selected, 1);
    cell->setOnUnitReset(nullptr);  // an empty callable is a no-op
    cell->resetUnit(9);
    EXPECT_EQ(cell->getCurrentIndex(), 9);
}

TEST(ItemScrollUnit, DistancesCountStepsOrTheCellsOnThatSide) {
    std::vector<brisk::Retained<ItemScrollUnit>> strip;
    for (int i = 0; i < 4; ++i) strip.emplace_back(ItemScrollUnit::create());
    for (int i = 0; i < 4; ++i) {
        strip[i]->_prevUnit = i > 0 ? strip[i - 1].get() : nullptr;
        strip[i]->_nextUnit = i < 3 ? strip[i + 1].get() : nullptr;
    }
    ItemScrollUnit* second = strip[1].get();
    EXPECT_EQ(second->checkDistanceRight(second), 0);
    EXPECT_EQ(second->checkDistanceRight(strip[3].get()), 2);
    EXPECT_EQ(second->checkDistanceLeft(strip[0].get()), 1);
    // Cell 0 lies to the left, so the walk passes cells 2 and 3 and runs out. The 2 it returns
    // looks just like a real distance of two steps.
    EXPECT_EQ(second->checkDistanceRight(strip[0].get()), 2) << "not that way: the cells after it";
    EXPECT_EQ(strip[3]->checkDistanceRight(strip[0].get()), 0);
}

}  // namespace
