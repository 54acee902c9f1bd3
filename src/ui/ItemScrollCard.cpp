/*
 * Keeps a short strip of cells stacked around a focused one and passes the focused index to the
 * selection callback. Inserting, moving and selecting each finish the layout first and call report
 * last, so the callback meets a settled stack. Neighbours are reached from the focused cell
 * through the _prevUnit and _nextUnit links, which may be null at either end.
 */
#include "ui/ItemScrollCard.h"

#include <cstdlib>

#include "engine/base/KeepAlive.h"
#include "ui/ItemScrollUnit.h"
#include "ui/KitEngine.h"

namespace {

constexpr int kTopZ = 2;

}  // namespace

ItemScrollCard* ItemScrollCard::create(const brisk::Size& size, const brisk::Vec2& focus, float spacing,
                                       float focusScale) {
    return create(size, focus, spacing, focusScale, static_cast<brisk::ImageFrame*>(nullptr), 0);
}

ItemScrollCard* ItemScrollCard::create(const brisk::Size& size, const brisk::Vec2& focus, float spacing,
                                       float focusScale, brisk::ImageFrame* plate, int inset) {
    return brisk::createInitialised<ItemScrollCard>(size, focus, spacing, focusScale, plate, inset);
}

ItemScrollCard* ItemScrollCard::create(const brisk::Size& size, const brisk::Vec2& focus, float spacing,
                                       float focusScale, const std::string& plateFrameName, int inset) {
    return create(size, focus, spacing, focusScale, kit::frameByName(plateFrameName), inset);
}

ItemScrollCard* ItemScrollCard::createWithPicture(const brisk::Size& size, const brisk::Vec2& focus, float spacing,
                                                  float focusScale, const std::string& platePicture, int inset) {
    return create(size, focus, spacing, focusScale, kit::frameOfPicture(platePicture), inset);
}

bool ItemScrollCard::init(const brisk::Size& size, const brisk::Vec2& focus, float spacing, float focusScale,
                          brisk::ImageFrame* plate, int inset) {
    if (!ItemScrollSwitcher::init(size, focus, spacing, focusScale, plate, inset, nullptr)) return false;
    setSlots(kSideSlots, kSideSlots);
    return true;
}

void ItemScrollCard::report() {
    // Runs a copy, so a callback that replaces _onUnitSelected does not destroy the callable it is
    // running in.
    SelectedCallback run = _onUnitSelected;
    run(getFocusIndex());
}

void ItemScrollCard::insertUnits(int count, const UnitFactory& factory) {
    // The factory and the callback are outside code that may release this card; the guard keeps it
    // alive until the method returns.
    const brisk::KeepAlive keep(this);
    if (!buildStrip(count, factory, _content)) return;
    report();
}

void ItemScrollCard::placeStripCell(ItemScrollUnit* cell, int offset, int index) {
    // Offset -2 gives x = -_spacing, scale 1 and z 0, directly behind offset -1, which has the
    // same x but z 1.
    const int steps = std::abs(offset);
    cell->setPositionX(offset == 0 ? 0.0f : offset < 0 ? -_spacing : _spacing);
    cell->setScale(offset == 0 ? _focusScale : 1.0f);
    cell->setLocalZOrder(kTopZ - steps);
    cell->resetUnit(index);
}

void ItemScrollCard::resetUnitPosition() {
    ItemScrollSwitcher::resetUnitPosition();
    if (getFocusUnit() == nullptr) return;
    // The cells beyond the two neighbours pile up under them.
    for (ItemScrollUnit* cell = getFocusUnit()->_nextUnit; cell != nullptr; cell = cell->_nextUnit) {
        // Only the outer bound is enforced: with a spacing of 100 a cell at 180 comes back to 100,
        // while one at 70 stays where the drag left it.
        if (cell->positionX() > _spacing) cell->setPositionX(_spacing);
    }
    for (ItemScrollUnit* cell = getFocusUnit()->_prevUnit; cell != nullptr; cell = cell->_prevUnit) {
        if (cell->positionX() < -_spacing) cell->setPositionX(-_spacing);
    }
}

void ItemScrollCard::stackOrder() {
    if (getFocusUnit() == nullptr) return;
    // Layers follow the current focus, so they must be set again after it changes; the values
    // match those placeStripCell derives from the offset.
    getFocusUnit()->setLocalZOrder(kTopZ);
    for (ItemScrollUnit* side : {getFocusUnit()->_prevUnit, getFocusUnit()->_nextUnit}) {
        if (side != nullptr) side->setLocalZOrder(1);
    }
    if (getFocusUnit()->_prevUnit != nullptr && getFocusUnit()->_prevUnit->_prevUnit != nullptr) {
        getFocusUnit()->_prevUnit->_prevUnit->setLocalZOrder(0);
    }
    if (getFocusUnit()->_nextUnit != nullptr && getFocusUnit()->_nextUnit->_nextUnit != nullptr) {
        getFocusUnit()->_nextUnit->_nextUnit->setLocalZOrder(0);
    }
}

void ItemScrollCard::moveUnits(float step) {
    const brisk::KeepAlive keep(this);
    if (getFocusUnit() == nullptr) return;
    // The step grows with the focus scale: a step of 10 at scale 1.2 moves the focused cell and
    // its lead neighbour by 12. A zero step moves nothing but still resets positions and reports.
    const float d = step * _focusScale;
    if (d > 0.0f || d < 0.0f) {
        // The neighbour the stack moves towards slides along with the focused cell.
        ItemScrollUnit* lead = d > 0.0f ? getFocusUnit()->_prevUnit : getFocusUnit()->_nextUnit;
        if (lead != nullptr) lead->setPositionX(lead->positionX() + d);
        getFocusUnit()->setPositionX(getFocusUnit()->positionX() + d);
        walkFocus(d, scroll_motion::Axis::X, -1, [this] { stackOrder(); });
    }
    resetUnitPosition();
    report();
}

void ItemScrollCard::selectUnit(int index) {
    const brisk::KeepAlive keep(this);
    // A refused index leaves the stack as it is and sends no report.
    if (!refocusStrip(index)) return;
    stackOrder();
    resetUnitPosition();
    report();
}
