#include "ui/ItemScrollSwitcherY.h"

#include <algorithm>
#include <cmath>

#include "engine/base/KeepAlive.h"
#include "engine/base/Log.h"
#include "ui/ItemScrollUnit.h"
#include "ui/KitEngine.h"

ItemScrollSwitcherY* ItemScrollSwitcherY::create(const brisk::Size& size, const brisk::Vec2& focus, float spacing,
                                                 float focusScale) {
    return create(size, focus, spacing, focusScale, static_cast<brisk::ImageFrame*>(nullptr), 0, nullptr);
}

ItemScrollSwitcherY* ItemScrollSwitcherY::create(const brisk::Size& size, const brisk::Vec2& focus, float spacing,
                                                 float focusScale, brisk::ImageFrame* plate, int inset,
                                                 brisk::ImageFrame* innerBackground) {
    return brisk::createInitialised<ItemScrollSwitcherY>(size, focus, spacing, focusScale, plate, inset,
                                                         innerBackground);
}

ItemScrollSwitcherY* ItemScrollSwitcherY::create(const brisk::Size& size, const brisk::Vec2& focus, float spacing,
                                                 float focusScale, const std::string& plateFrameName, int inset,
                                                 const std::string& innerBackgroundFrameName) {
    return create(size, focus, spacing, focusScale, kit::frameByName(plateFrameName), inset,
                  innerBackgroundFrameName.empty() ? nullptr : kit::frameByName(innerBackgroundFrameName));
}

ItemScrollSwitcherY* ItemScrollSwitcherY::createWithPicture(const brisk::Size& size, const brisk::Vec2& focus,
                                                            float spacing, float focusScale,
                                                            const std::string& platePicture, int inset,
                                                            const std::string& innerBackgroundPicture) {
    return create(size, focus, spacing, focusScale, kit::frameOfPicture(platePicture), inset,
                  innerBackgroundPicture.empty() ? nullptr : kit::frameOfPicture(innerBackgroundPicture));
}

bool ItemScrollSwitcherY::init(const brisk::Size& size, const brisk::Vec2& focus, float spacing, float focusScale,
                               brisk::ImageFrame* plate, int inset, brisk::ImageFrame* innerBackground) {
    if (!ItemScrollSwitcher::init(size, focus, spacing, focusScale, plate, inset, innerBackground)) return false;
    if (_spacing > 0.0f) {
        _leftSlots = static_cast<int>(std::trunc((size.height * 0.5f + focus.y) / _spacing)) + 1;
        _rightSlots = static_cast<int>(std::trunc((size.height * 0.5f - focus.y) / _spacing)) + 1;
    }
    return true;
}

void ItemScrollSwitcherY::insertUnits(int count, const UnitFactory& factory) {
    const brisk::KeepAlive keep(this);
    cancelScrollControl();
    _focusUnit = _leftUnit = _rightUnit = nullptr;
    if (_content != nullptr) _content->removeAllChildren(true);
    _unitCount = std::max(0, count);
    if (count <= 0 || _content == nullptr) return;
    int above = 0;
    int below = 0;
    computeWindowY(above, below);
    const int e = _focusIndex;
    auto makeCell = [&] { return addNewCell(factory, _content); };
    ItemScrollUnit* focused = makeCell();
    if (focused == nullptr) {
        BRISK_LOG_ERROR("ItemScrollSwitcherY: the cell factory made no cell, the switcher stays empty");
        _unitCount = 0;
        return;
    }
    focused->_prevUnit = focused->_nextUnit = nullptr;
    focused->setScale(_focusScale);
    _focusUnit = _leftUnit = _rightUnit = focused;
    focused->resetUnit(e);
    for (int k = 0; k < below; ++k) {
        ItemScrollUnit* cell = makeCell();
        if (cell == nullptr) break;
        linkLeft(cell);
        cell->setPositionY(-static_cast<float>(k) * _spacing - _halfStep);
        cell->resetUnit(e + k + 1);
    }
    for (int k = 0; k < above; ++k) {
        ItemScrollUnit* cell = makeCell();
        if (cell == nullptr) break;
        linkRight(cell);
        cell->setPositionY(static_cast<float>(k) * _spacing + _halfStep);
        cell->resetUnit(e - k - 1);
    }
    reportFocus();
    shakeMotion();
}

void ItemScrollSwitcherY::selectUnit(int index) {
    const brisk::KeepAlive keep(this);
    cancelScrollControl();
    _focusIndex = index;
    if (_unitCount <= 0 || _leftUnit == nullptr) return;
    int above = 0;
    int below = 0;
    computeWindowY(above, below);
    const int e = _focusIndex;
    ItemScrollUnit* cell = _leftUnit;
    for (int k = 0; k <= above + below && cell != nullptr; ++k, cell = cell->_nextUnit) {
        if (k == below) {
            _focusUnit = cell;
            cell->setPositionY(0.0f);
            cell->setScale(_focusScale);
        } else {
            cell->setScale(1.0f);
        }
    }
    if (_focusUnit != nullptr) {
        _focusUnit->resetUnit(e);
        int i = e;
        for (ItemScrollUnit* down = _focusUnit->_prevUnit; down != nullptr; down = down->_prevUnit) down->resetUnit(++i);
        i = e;
        for (ItemScrollUnit* up = _focusUnit->_nextUnit; up != nullptr; up = up->_nextUnit) up->resetUnit(--i);
    }
    resetUnitPosition();
    reportFocus();
    shakeMotion();
}

void ItemScrollSwitcherY::resetUnitPosition() {
    scroll_motion::spreadFromFocus(_focusUnit, scroll_motion::Axis::Y, _spacing, _halfStep, _focusScale);
}

// The cell below is the next item, so a step to `_prevUnit` raises the data index.
void ItemScrollSwitcherY::moveUnits(float step) { stepFocus(step, scroll_motion::Axis::Y, +1); }

void ItemScrollSwitcherY::confirmMotion(float) {
    if (_focusUnit == nullptr || scroll_motion::settleFocus(_focusUnit, scroll_motion::Axis::Y, kSettleFactor)) {
        unschedule(&ItemScrollSwitcher::confirmMotionStep);
    }
    if (_focusUnit != nullptr) resetUnitPosition();
}

void ItemScrollSwitcherY::shakeMotion() {
    if (_content == nullptr) return;
    scroll_motion::shake(_content, _origin, scroll_motion::Axis::Y);
}
