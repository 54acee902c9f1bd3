/*
 * Scrolls a grid of items through a limited strip of cells that is refilled at its ends. Two nodes
 * share the motion: _unitLayer carries the scroll offset, while its parent _content carries the
 * end bounce and the shake, so the two do not disturb each other. initList fixes the geometry and
 * must succeed before insertUnits fills the layer. After that moveUnits clamps and recycles,
 * dragBySpeed turns a hard stop into a bounce, and confirmMotion settles the layer on a column.
 */
#include "ui/ItemScrollListX.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Ease.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Tween.h"
#include "engine/base/KeepAlive.h"
#include "engine/base/Log.h"
#include "engine/input/InputRouter.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Stage.h"
#include "ui/ItemScrollUnit.h"

ItemScrollListX* ItemScrollListX::create(const brisk::Size& size, const brisk::Vec2& origin, const brisk::Vec2& step,
                                         int perLine) {
    return create(size, origin, step, perLine, static_cast<brisk::ImageFrame*>(nullptr), 0, nullptr);
}

ItemScrollListX* ItemScrollListX::create(const brisk::Size& size, const brisk::Vec2& origin, const brisk::Vec2& step,
                                         int perLine, brisk::ImageFrame* plate, int inset,
                                         brisk::ImageFrame* innerBackground) {
    return brisk::createInitialised<ItemScrollListX>(size, origin, step, perLine, plate, inset, innerBackground);
}

ItemScrollListX* ItemScrollListX::create(const brisk::Size& size, const brisk::Vec2& origin, const brisk::Vec2& step,
                                         int perLine, const std::string& plate, int inset,
                                         const std::string& innerBackground) {
    return createNamed<ItemScrollListX>(size, origin, step, perLine, plate, inset, innerBackground);
}

ItemScrollListX* ItemScrollListX::createcreateWithPicture(const brisk::Size& size, const brisk::Vec2& origin,
                                                          const brisk::Vec2& step, int perLine,
                                                          const std::string& plateFile, int inset,
                                                          const std::string& innerBackgroundFile) {
    return createFromPictures<ItemScrollListX>(size, origin, step, perLine, plateFile, inset, innerBackgroundFile);
}

bool ItemScrollListX::init(const brisk::Size& size, const brisk::Vec2& origin, const brisk::Vec2& step, int perLine,
                           brisk::ImageFrame* plate, int inset, brisk::ImageFrame* innerBackground) {
    return initList(size, origin, step, perLine, plate, inset, innerBackground, false);
}

bool ItemScrollListX::initList(const brisk::Size& size, const brisk::Vec2& origin, const brisk::Vec2& step,
                               int perLine, brisk::ImageFrame* plate, int inset, brisk::ImageFrame* innerBackground,
                               bool vertical) {
    _vertical = vertical;
    // A vertical grid grows downwards with a negative step.y, so the sign is turned to keep the
    // spacing positive.
    const float spacing = vertical ? -step.y : step.x;
    if (!ItemScrollSwitcher::init(size, origin, spacing, 1.0f, plate, inset, innerBackground)) return false;
    _unitsPerLine = std::max(1, perLine);
    _viewLength = vertical ? -2.0f * origin.y : -2.0f * origin.x;
    int n = 0;
    // The 0.1 keeps a column that fits exactly from being lost to rounding. With origin.x -150 and
    // step.x 100 the view length is 300 and n is 3; a zero step leaves n at 0 and avoids the
    // division.
    if (vertical && step.y != 0.0f) {
        n = static_cast<int>(std::trunc((0.1f - _viewLength) / (-step.y)));
    } else if (!vertical && step.x != 0.0f) {
        n = static_cast<int>(std::trunc((_viewLength + 0.1f) / step.x));
    }
    // Both edges of the view can hold a column, hence n + 1. With n = 3 and two cells per line, w
    // is 8, the minimum count 9 and the slots 2 and 9.
    const int w = _unitsPerLine * (n + 1);
    _minUnitCount = w + 1;
    setSlots(_unitsPerLine, _unitsPerLine + w - 1);
    _unitLayer = brisk::Node::create();
    if (_unitLayer == nullptr) return false;
    _content->addChild(_unitLayer);
    _unitStep = step;

    // The scroll listener lets touches through to the cells' buttons and listens at the clipping area.
    brisk::InputRouter& router = brisk::Stage::shared().inputRouter();
    brisk::Node* clip = _content->parent();
    if (_touchListener && clip != nullptr) {
        // The listener leaves the router before its swallow flag and its node change, then
        // registers again at the clip.
        router.removeListener(_touchListener.get());
        _touchListener->setSwallowTouches(false);
        router.addListener(_touchListener.get(), clip);
    }
    brisk::TouchListener* block = brisk::TouchListener::create();
    if (block == nullptr) return false;
    // The lambda holds a bare this, so onExit has to unregister the listener before the list goes
    // away.
    block->onBegan = [this](brisk::Touch* t, brisk::Event* e) { return onBlockBegan(t, e); };
    block->setSwallowTouches(true);
    _blockListener.reset(block);
    router.addListener(block, this);
    return true;
}

void ItemScrollListX::onExit() {
    if (_blockListener) {
        brisk::Stage::shared().inputRouter().removeListener(_blockListener.get());
        _blockListener.reset();
    }
    ItemScrollSwitcher::onExit();
}

bool ItemScrollListX::onBlockBegan(brisk::Touch* touch, brisk::Event*) {
    const brisk::Vec2 p = worldToNodeSpace(touch->location());
    const brisk::Size& size = contentSize();
    const bool acrossX = p.x >= 0.0f && p.x <= size.width;
    const bool acrossY = p.y >= 0.0f && p.y <= size.height;
    // Beside the list along its scroll axis: left or right of the horizontal list, above or below the vertical.
    return _vertical ? acrossX && !acrossY : acrossY && !acrossX;
}

const brisk::Vec2& ItemScrollListX::getUnitPosition(int index) {
    const int p = _unitsPerLine;
    // Items fill a column before the next begins: with two per line, index 5 lands in column 2,
    // row 1. The returned reference points to a member that the next call overwrites.
    _unitPosition = brisk::Vec2(_unitStep.x * static_cast<float>(index / p), _unitStep.y * static_cast<float>(index % p));
    return _unitPosition;
}

void ItemScrollListX::placeCell(ItemScrollUnit* cell, int index) {
    cell->setPosition(getUnitPosition(index));
    cell->resetUnit(index);
}

void ItemScrollListX::placeStripCell(ItemScrollUnit* cell, int, int index) { placeCell(cell, index); }

float ItemScrollListX::layerStart(int f, int e) {
    const int p = _unitsPerLine;
    // Starts at the first shown column, rounded up, then shifts until the focus column fits. With
    // spacing 100, view length 300, two per line, f = 4 and e = 13, x goes from -200 to -300. The
    // guard ends the loop even if the spacing cannot bring x down.
    float x = -_spacing * std::ceil(static_cast<float>(f) / static_cast<float>(p));
    for (int guard = 0; guard < getUnitCount() && x + _spacing * static_cast<float>(e / p) > _viewLength; ++guard) x -= _spacing;
    return x;
}

void ItemScrollListX::insertUnits(int count, const UnitFactory& factory) {
    const brisk::KeepAlive keep(this);
    _unitLayer->setPosition(0.0f, 0.0f);
    // The limit is the offset that puts the last column at the view's end: 20 items in pairs end
    // at 900, so a view of 300 gives -600.
    if (count > 0) _scrollLimit = _viewLength - scroll_motion::along(getUnitPosition(count - 1), listAxis());
    if (!buildStrip(count, factory, _unitLayer)) return;
    scroll_motion::setAlong(_unitLayer, listAxis(), layerStart(getLeftUnit()->getCurrentIndex(), getFocusIndex()));
    shakeMotion();
}

void ItemScrollListX::moveUnits(float d) {
    const brisk::KeepAlive keep(this);
    float b = _unitLayer->positionX() + d;
    if (b > 0.0f) {
        dragBySpeed(d);
        b = 0.0f;
    } else if (b < _scrollLimit) {
        dragBySpeed(d);
        b = _scrollLimit;
    } else {
        // Being back inside the range arms the next bounce.
        _bounceStarted = false;
    }
    _unitLayer->setPositionX(b);
    if (getLeftUnit() == nullptr) return;
    if (d > 0.0f) {
        // The test is in layer coordinates: with a view of 300, b = -200 and spacing 100, a right
        // cell beyond 600 is more than one spacing out of view. The new index is read before
        // wrapping, because the wrap changes which cell is leftmost.
        while (getRightUnit()->positionX() > _viewLength - b + _spacing && getRightUnit()->_prevUnit != nullptr &&
               getLeftUnit()->getCurrentIndex() - 1 >= 0) {
            const int index = getLeftUnit()->getCurrentIndex() - 1;
            placeCell(wrapRightToLeft(), index);
        }
    } else {
        while (getLeftUnit()->positionX() < -b - _spacing && getLeftUnit()->_nextUnit != nullptr &&
               getRightUnit()->getCurrentIndex() + 1 < getUnitCount()) {
            const int index = getRightUnit()->getCurrentIndex() + 1;
            placeCell(wrapLeftToRight(), index);
        }
    }
}

void ItemScrollListX::runBounce(const brisk::Vec2& by) {
    _bounceStarted = true;
    // Starting from _origin keeps an interrupted bounce or shake from adding to the next one.
    _content->setPosition(_origin);
    _content->stopAllActions();
    _content->runAction(brisk::Sequence::create(
        {brisk::Ease::sineOut(brisk::Ease::sineOut(brisk::Tween::moveBy(kBounceSeconds, by))),
         brisk::Ease::sineIn(brisk::Tween::moveTo(kBounceSeconds, _origin))}));
}

void ItemScrollListX::dragBySpeed(float) {
    unschedule(&ItemScrollSwitcher::slowDownStep);
    if (_bounceStarted) return;
    float v = _scrollSpeed;
    // Speeds below 10 stop without a bounce. The rest are held to 50 spacings and scaled by 0.02,
    // so the content swings out by one spacing at most.
    if (v * v < 100.0f) return;
    const float limit = kMaxBounceSpacings * _spacing;
    v = std::max(-limit, std::min(v, limit));
    runBounce(brisk::Vec2(v * kBounceShare, 0.0f));
}

void ItemScrollListX::confirmMotion(float) {
    unschedule(&ItemScrollSwitcher::confirmMotionStep);
    if (getLeftUnit() == nullptr) return;
    const brisk::Vec2 p = _unitLayer->position();
    // trunc rounds towards zero: at -260 with spacing 100 the target is -200. If cells still reach
    // past the view, -300 also competes and wins as the nearer; a tie goes to it too.
    brisk::Vec2 target(_spacing * std::trunc(p.x / _spacing), p.y);
    if (getRightUnit()->positionX() + p.x > _viewLength) {
        const brisk::Vec2 other = target - brisk::Vec2(_spacing, 0.0f);
        if (!(p.distance(other) > p.distance(target))) target = other;
    }
    _unitLayer->stopAllActions();
    _unitLayer->runAction(brisk::Ease::sineOut(brisk::Ease::sineOut(brisk::Tween::moveTo(kRestSeconds, target))));
}

void ItemScrollListX::shakeMotion() {
    if (_content != nullptr) scroll_motion::shake(_content, _origin, listAxis());
    // A settling action still running would pull the layer away from the offset its caller has
    // just set.
    _unitLayer->stopAllActions();
}

void ItemScrollListX::selectUnit(int index) {
    const brisk::KeepAlive keep(this);
    cancelScrollControl();
    // With too few items to overflow the view the layer simply rests at zero.
    if (getUnitCount() < _minUnitCount || getUnitCount() < 1 || getLeftUnit() == nullptr) {
        scroll_motion::setAlong(_unitLayer, listAxis(), 0.0f);
        return;
    }
    refocusStrip(index);
    scroll_motion::setAlong(_unitLayer, listAxis(), layerStart(getLeftUnit()->getCurrentIndex(), getFocusIndex()));
    shakeMotion();
}
