#include "ui/ItemScrollSwitcherY.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Ease.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Tween.h"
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

void ItemScrollSwitcherY::computeWindowY(int& above, int& below) {
    const int count = _unitCount;
    _focusIndex = std::max(0, std::min(_focusIndex, count - 1));
    const int e = _focusIndex;
    const int g = count - 1 - e;
    const int total = std::min(_leftSlots + _rightSlots, count - 1);
    above = _rightSlots;
    below = _leftSlots;
    if (e < _rightSlots) {
        above = e;
        below = total - e;
    }
    if (below > g) {
        below = g;
        above = total - g;
    }
}

void ItemScrollSwitcherY::report() {
    SelectedCallback run = _onUnitSelected;
    run(_focusIndex);
    if (_focusUnit != nullptr) _focusUnit->selectUnit();
}

void ItemScrollSwitcherY::insertUnits(int count, const UnitFactory& factory) {
    cancelScrollControl();
    _focusUnit = _leftUnit = _rightUnit = nullptr;
    if (_content != nullptr) _content->removeAllChildren(true);
    _unitCount = std::max(0, count);
    if (count <= 0 || _content == nullptr) return;
    int above = 0;
    int below = 0;
    computeWindowY(above, below);
    const int e = _focusIndex;
    auto makeCell = [&]() -> ItemScrollUnit* {
        ItemScrollUnit* cell = factory ? factory() : nullptr;
        if (cell == nullptr || cell->parent() != nullptr) return nullptr;
        _content->addChild(cell);
        return cell;
    };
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
        cell->_prevUnit = nullptr;
        cell->_nextUnit = _leftUnit;
        _leftUnit->_prevUnit = cell;
        _leftUnit = cell;
        cell->setPositionY(-static_cast<float>(k) * _spacing - _halfStep);
        cell->resetUnit(e + k + 1);
    }
    for (int k = 0; k < above; ++k) {
        ItemScrollUnit* cell = makeCell();
        if (cell == nullptr) break;
        cell->_nextUnit = nullptr;
        cell->_prevUnit = _rightUnit;
        _rightUnit->_nextUnit = cell;
        _rightUnit = cell;
        cell->setPositionY(static_cast<float>(k) * _spacing + _halfStep);
        cell->resetUnit(e - k - 1);
    }
    report();
    shakeMotion();
}

void ItemScrollSwitcherY::selectUnit(int index) {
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
    report();
    shakeMotion();
}

void ItemScrollSwitcherY::resetUnitPosition() {
    if (_focusUnit == nullptr) return;
    const float y = _focusUnit->positionY();
    const float h = _halfStep;
    const float s = _focusScale;
    const float a = h > 0.0f ? 1.0f + (s - 1.0f) * (h - std::fabs(y)) / h : s;
    _focusUnit->setScale(a);
    ItemScrollUnit* taker = y > 0.0f ? _focusUnit->_prevUnit : _focusUnit->_nextUnit;
    if (taker != nullptr) taker->setScale(s + 1.0f - a);
    for (ItemScrollUnit* cell = _focusUnit->_nextUnit; cell != nullptr; cell = cell->_nextUnit) {
        ItemScrollUnit* inner = cell->_prevUnit;
        cell->setPositionY(inner->positionY() + _spacing * (cell->scale() + inner->scale()) * 0.5f);
    }
    for (ItemScrollUnit* cell = _focusUnit->_prevUnit; cell != nullptr; cell = cell->_prevUnit) {
        ItemScrollUnit* inner = cell->_nextUnit;
        cell->setPositionY(inner->positionY() - _spacing * (cell->scale() + inner->scale()) * 0.5f);
    }
}

void ItemScrollSwitcherY::moveUnits(float step) {
    if (_focusUnit == nullptr) return;
    const float d = step * _focusScale;
    const float edge = _halfStep * 0.5f;
    _focusUnit->setPositionY(_focusUnit->positionY() + d);
    if (d > 0.0f) {
        if (_focusUnit->positionY() > 0.0f && _focusUnit->_nextUnit != nullptr) _focusUnit->_nextUnit->setScale(1.0f);
        while (_focusUnit->positionY() > edge) {
            if (_focusUnit->_prevUnit == nullptr) {
                _focusUnit->setPositionY(edge);
                _scrollSpeed = 0.0f;
                break;
            }
            _focusUnit = _focusUnit->_prevUnit;  // the cell below: the next item
            ++_focusIndex;
            _focusUnit->setPositionY(_focusUnit->positionY() + d);
            if (_focusUnit->positionY() > 0.0f && _focusUnit->_nextUnit != nullptr) {
                _focusUnit->_nextUnit->setScale(1.0f);
            }
        }
        // The cell that scrolled out at the top comes round to the bottom for the item after.
        while (_focusUnit->checkDistanceRight(_rightUnit) > _rightSlots && _rightUnit->_prevUnit != nullptr &&
               _leftUnit->getCurrentIndex() < _unitCount - 1) {
            ItemScrollUnit* cell = _rightUnit;
            _rightUnit = cell->_prevUnit;
            _rightUnit->_nextUnit = nullptr;
            cell->_prevUnit = nullptr;
            cell->_nextUnit = _leftUnit;
            _leftUnit->_prevUnit = cell;
            const int index = _leftUnit->getCurrentIndex() + 1;
            _leftUnit = cell;
            cell->resetUnit(index);
        }
    } else {
        if (_focusUnit->positionY() < 0.0f && _focusUnit->_prevUnit != nullptr) _focusUnit->_prevUnit->setScale(1.0f);
        while (_focusUnit->positionY() < -edge) {
            if (_focusUnit->_nextUnit == nullptr) {
                _focusUnit->setPositionY(-edge);
                _scrollSpeed = 0.0f;
                break;
            }
            _focusUnit = _focusUnit->_nextUnit;  // the cell above: the previous item
            --_focusIndex;
            _focusUnit->setPositionY(_focusUnit->positionY() + d);
            if (_focusUnit->positionY() < 0.0f && _focusUnit->_prevUnit != nullptr) {
                _focusUnit->_prevUnit->setScale(1.0f);
            }
        }
        while (_focusUnit->checkDistanceLeft(_leftUnit) > _leftSlots && _leftUnit->_nextUnit != nullptr &&
               _rightUnit->getCurrentIndex() > 0) {
            ItemScrollUnit* cell = _leftUnit;
            _leftUnit = cell->_nextUnit;
            _leftUnit->_prevUnit = nullptr;
            cell->_nextUnit = nullptr;
            cell->_prevUnit = _rightUnit;
            _rightUnit->_nextUnit = cell;
            const int index = _rightUnit->getCurrentIndex() - 1;
            _rightUnit = cell;
            cell->resetUnit(index);
        }
    }
    resetUnitPosition();
    report();
}

void ItemScrollSwitcherY::confirmMotion(float) {
    if (_focusUnit == nullptr) {
        unschedule(&ItemScrollSwitcher::confirmMotionStep);
        return;
    }
    float y = _focusUnit->positionY() * kSettleFactor;
    if (y * y < 1.0f) {
        unschedule(&ItemScrollSwitcher::confirmMotionStep);
        y = 0.0f;
    }
    _focusUnit->setPositionY(y);
    resetUnitPosition();
}

void ItemScrollSwitcherY::shakeMotion() {
    if (_content == nullptr) return;
    _content->stopAllActions();
    _content->runAction(brisk::Sequence::create({
        brisk::Ease::sineOut(brisk::Tween::moveTo(0.1f, _origin + brisk::Vec2(0.0f, -2.0f))),
        brisk::Ease::sineIn(brisk::Tween::moveTo(0.2f, _origin + brisk::Vec2(0.0f, 4.0f))),
        brisk::Ease::sineOut(brisk::Tween::moveTo(0.2f, _origin)),
    }));
}
