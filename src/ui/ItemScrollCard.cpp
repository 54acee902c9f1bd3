#include "ui/ItemScrollCard.h"

#include <algorithm>

#include "engine/base/KeepAlive.h"
#include "engine/base/Log.h"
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
    _leftSlots = _rightSlots = kSideSlots;
    return true;
}

void ItemScrollCard::report() {
    SelectedCallback run = _onUnitSelected;
    run(_focusIndex);
}

void ItemScrollCard::insertUnits(int count, const UnitFactory& factory) {
    const brisk::KeepAlive keep(this);
    cancelScrollControl();
    _focusUnit = _leftUnit = _rightUnit = nullptr;
    if (_content != nullptr) _content->removeAllChildren(true);
    _unitCount = std::max(0, count);
    if (count <= 0 || _content == nullptr) return;
    int before = 0;
    int after = 0;
    computeWindow(before, after);
    const int e = _focusIndex;
    auto makeCell = [&](int z) { return addNewCell(factory, _content, z); };
    ItemScrollUnit* focused = makeCell(kTopZ);
    if (focused == nullptr) {
        BRISK_LOG_ERROR("ItemScrollCard: the cell factory made no cell, the stack stays empty");
        _unitCount = 0;
        return;
    }
    focused->_prevUnit = focused->_nextUnit = nullptr;
    focused->setScale(_focusScale);
    _focusUnit = _leftUnit = _rightUnit = focused;
    focused->resetUnit(e);
    for (int k = 0; k < before; ++k) {
        ItemScrollUnit* cell = makeCell(1 - k);
        if (cell == nullptr) break;
        linkLeft(cell);
        cell->setPositionX(-_spacing);
        cell->resetUnit(e - k - 1);
    }
    for (int k = 0; k < after; ++k) {
        ItemScrollUnit* cell = makeCell(1 - k);
        if (cell == nullptr) break;
        linkRight(cell);
        cell->setPositionX(_spacing);
        cell->resetUnit(e + k + 1);
    }
    report();
}

void ItemScrollCard::resetUnitPosition() {
    ItemScrollSwitcher::resetUnitPosition();
    if (_focusUnit == nullptr) return;
    // The cells beyond the two neighbours pile up under them.
    for (ItemScrollUnit* cell = _focusUnit->_nextUnit; cell != nullptr; cell = cell->_nextUnit) {
        if (cell->positionX() > _spacing) cell->setPositionX(_spacing);
    }
    for (ItemScrollUnit* cell = _focusUnit->_prevUnit; cell != nullptr; cell = cell->_prevUnit) {
        if (cell->positionX() < -_spacing) cell->setPositionX(-_spacing);
    }
}

void ItemScrollCard::stackOrder() {
    if (_focusUnit == nullptr) return;
    _focusUnit->setLocalZOrder(kTopZ);
    for (ItemScrollUnit* side : {_focusUnit->_prevUnit, _focusUnit->_nextUnit}) {
        if (side != nullptr) side->setLocalZOrder(1);
    }
    if (_focusUnit->_prevUnit != nullptr && _focusUnit->_prevUnit->_prevUnit != nullptr) {
        _focusUnit->_prevUnit->_prevUnit->setLocalZOrder(0);
    }
    if (_focusUnit->_nextUnit != nullptr && _focusUnit->_nextUnit->_nextUnit != nullptr) {
        _focusUnit->_nextUnit->_nextUnit->setLocalZOrder(0);
    }
}

void ItemScrollCard::moveUnits(float step) {
    const brisk::KeepAlive keep(this);
    if (_focusUnit == nullptr) return;
    const float d = step * _focusScale;
    if (d > 0.0f || d < 0.0f) {
        // The neighbour the stack moves towards slides along with the focused cell.
        ItemScrollUnit* lead = d > 0.0f ? _focusUnit->_prevUnit : _focusUnit->_nextUnit;
        if (lead != nullptr) lead->setPositionX(lead->positionX() + d);
        _focusUnit->setPositionX(_focusUnit->positionX() + d);
        walkFocus(d, scroll_motion::Axis::X, -1, [this] { stackOrder(); });
    }
    resetUnitPosition();
    report();
}

void ItemScrollCard::selectUnit(int index) {
    const brisk::KeepAlive keep(this);
    if (!refocusStrip(index)) return;
    stackOrder();
    resetUnitPosition();
    report();
}
