/*
 * Keeps one cell's data index with its two callbacks, and counts steps along the neighbour links.
 * Index changes go through resetUnit, which stores the new index before telling the owner; the
 * distance walks only read the links.
 */
#include "ui/ItemScrollUnit.h"

ItemScrollUnit::ItemScrollUnit() : _onUnitReset([](int) {}), _onSelectedUnit([] {}) {}

ItemScrollUnit* ItemScrollUnit::create() { return brisk::createInitialised<ItemScrollUnit>(); }

void ItemScrollUnit::setOnUnitReset(const ResetCallback& callback) {
    _onUnitReset = callback ? callback : ResetCallback([](int) {});
}

void ItemScrollUnit::setOnSelectedUnit(const SelectedCallback& callback) {
    _onSelectedUnit = callback ? callback : SelectedCallback([] {});
}

void ItemScrollUnit::resetUnit(int index) {
    if (index == _currentIndex) return;
    _currentIndex = index;
    // Runs a copy, so a callback that replaces itself through the setter does not destroy the
    // function being executed.
    ResetCallback run = _onUnitReset;
    run(index);
}

void ItemScrollUnit::selectUnit() {
    SelectedCallback run = _onSelectedUnit;
    run();
}

void ItemScrollUnit::doResetUnit() {
    const int index = _currentIndex;
    // With index 3 the field goes 3, -1, 3, which gets past the equality test in resetUnit. A cell
    // still at -1 stays silent.
    _currentIndex = -1;
    resetUnit(index);
}

int ItemScrollUnit::checkDistanceRight(const ItemScrollUnit* other) const {
    if (other == this) return 0;
    int steps = 0;
    for (const ItemScrollUnit* cell = _nextUnit; cell != nullptr; cell = cell->_nextUnit) {
        ++steps;
        if (cell == other) return steps;
    }
    // Not found: with two cells on this side the result is 2, the same as for the last cell there.
    return steps;
}

int ItemScrollUnit::checkDistanceLeft(const ItemScrollUnit* other) const {
    if (other == this) return 0;
    int steps = 0;
    for (const ItemScrollUnit* cell = _prevUnit; cell != nullptr; cell = cell->_prevUnit) {
        ++steps;
        if (cell == other) return steps;
    }
    return steps;
}
