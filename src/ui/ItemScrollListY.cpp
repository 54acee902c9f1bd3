/*
 * Turns the grid list to scroll vertically, replacing just the steps that depend on the axis;
 * setup, insertion, selection and the bounce come from the base class. Rows run downwards at
 * negative y, so for a positive origin.y the view length is negative, while the layer offset rises
 * from 0 towards a positive _scrollLimit as later rows come into view. The comparisons therefore
 * point the opposite way from those of a horizontal list.
 */
#include "ui/ItemScrollListY.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Ease.h"
#include "engine/actions/Tween.h"
#include "ui/ItemScrollUnit.h"

ItemScrollListY* ItemScrollListY::create(const brisk::Size& size, const brisk::Vec2& origin, const brisk::Vec2& step,
                                         int perLine) {
    return create(size, origin, step, perLine, static_cast<brisk::ImageFrame*>(nullptr), 0, nullptr);
}

ItemScrollListY* ItemScrollListY::create(const brisk::Size& size, const brisk::Vec2& origin, const brisk::Vec2& step,
                                         int perLine, brisk::ImageFrame* plate, int inset,
                                         brisk::ImageFrame* innerBackground) {
    return brisk::createInitialised<ItemScrollListY>(size, origin, step, perLine, plate, inset, innerBackground);
}

ItemScrollListY* ItemScrollListY::create(const brisk::Size& size, const brisk::Vec2& origin, const brisk::Vec2& step,
                                         int perLine, const std::string& plate, int inset,
                                         const std::string& innerBackground) {
    return createNamed<ItemScrollListY>(size, origin, step, perLine, plate, inset, innerBackground);
}

ItemScrollListY* ItemScrollListY::createcreateWithPicture(const brisk::Size& size, const brisk::Vec2& origin,
                                                          const brisk::Vec2& step, int perLine,
                                                          const std::string& plateFile, int inset,
                                                          const std::string& innerBackgroundFile) {
    return createFromPictures<ItemScrollListY>(size, origin, step, perLine, plateFile, inset, innerBackgroundFile);
}

bool ItemScrollListY::init(const brisk::Size& size, const brisk::Vec2& origin, const brisk::Vec2& step, int perLine,
                           brisk::ImageFrame* plate, int inset, brisk::ImageFrame* innerBackground) {
    return initList(size, origin, step, perLine, plate, inset, innerBackground, true);
}

const brisk::Vec2& ItemScrollListY::getUnitPosition(int index) {
    const int p = _unitsPerLine;
    // Items fill a row before the next begins: with three per line and a step of (80, -100), index
    // 7 lands at (80, -200).
    _unitPosition = brisk::Vec2(_unitStep.x * static_cast<float>(index % p), _unitStep.y * static_cast<float>(index / p));
    return _unitPosition;
}

float ItemScrollListY::layerStart(int f, int e) {
    const int p = _unitsPerLine;
    // With spacing 100, view length -300, two per line, f = 4 and e = 13, y starts at 200; the
    // focus row would sit at -400, below the view, so y rises to 300. The guard bounds the search
    // by the item count.
    float y = _spacing * std::ceil(static_cast<float>(f) / static_cast<float>(p));
    for (int guard = 0; guard < getUnitCount() && y + _unitStep.y * static_cast<float>(e / p) < _viewLength; ++guard) {
        y += _spacing;
    }
    return y;
}

void ItemScrollListY::moveUnits(float d) {
    float c = _unitLayer->positionY() + d;
    // Offset 0 shows the first row and _scrollLimit the last; past either end the layer is pinned
    // and the leftover speed may become a bounce.
    if (c < 0.0f) {
        dragBySpeed(d);
        c = 0.0f;
    } else if (c > _scrollLimit) {
        dragBySpeed(d);
        c = _scrollLimit;
    } else {
        _bounceStarted = false;
    }
    _unitLayer->setPositionY(c);
    if (getLeftUnit() == nullptr) return;
    if (d < 0.0f) {
        // At c = 200 with a view length of -300 and spacing 100, a last cell below -600 is more
        // than one row out of view and moves to the front. A strip of one cell is not wrapped.
        while (getRightUnit()->positionY() < _viewLength - c - _spacing && getRightUnit()->_prevUnit != nullptr &&
               getLeftUnit()->getCurrentIndex() - 1 >= 0) {
            const int index = getLeftUnit()->getCurrentIndex() - 1;
            placeCell(wrapRightToLeft(), index);
        }
    } else {
        // At the same offset a first cell above -100 is reused for the item after the last one, as
        // long as such an item exists.
        while (getLeftUnit()->positionY() > _spacing - c && getLeftUnit()->_nextUnit != nullptr &&
               getRightUnit()->getCurrentIndex() + 1 < getUnitCount()) {
            const int index = getRightUnit()->getCurrentIndex() + 1;
            placeCell(wrapLeftToRight(), index);
        }
    }
}

void ItemScrollListY::dragBySpeed(float) {
    unschedule(&ItemScrollSwitcher::slowDownStep);
    if (_bounceStarted) return;
    float v = _scrollSpeed;
    // The threshold is ten spacings: with spacing 100, a speed of 900 just stops, 1000 bounces by
    // 20, and anything from 5000 up bounces by 100.
    if (v * v < 100.0f * _spacing * _spacing) return;
    const float limit = kMaxBounceSpacings * _spacing;
    v = std::max(-limit, std::min(v, limit));
    runBounce(brisk::Vec2(0.0f, v * kBounceShare));
}

void ItemScrollListY::confirmMotion(float) {
    unschedule(&ItemScrollSwitcher::confirmMotionStep);
    if (getLeftUnit() == nullptr) return;
    const brisk::Vec2 p = _unitLayer->position();
    // At 260 with spacing 100 the target is 200. If the last cell still lies below the view, 300
    // is tried as well and wins, being 40 away instead of 60; at the end of the list the layer
    // goes back to 200.
    brisk::Vec2 target(p.x, _spacing * std::trunc(p.y / _spacing));
    if (getRightUnit()->positionY() + p.y < _viewLength) {
        const brisk::Vec2 other = target + brisk::Vec2(0.0f, _spacing);
        if (!(p.distance(other) > p.distance(target))) target = other;
    }
    _unitLayer->stopAllActions();
    _unitLayer->runAction(brisk::Ease::sineOut(brisk::Ease::sineOut(brisk::Tween::moveTo(kRestSeconds, target))));
}
