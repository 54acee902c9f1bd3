/*
 * Runs a chain of recycled cells that a finger drags past a focus point. Touch events record
 * positions and schedule the per-frame steps, which pass from dragging to gliding to settling; the
 * first two move the strip through `moveUnits`, the last through `confirmMotion`. The layout is
 * worked out from the focused cell, so a motion shifts that cell first and then spreads the others
 * around it. Subclasses turn the strip by overriding `stripDirection`. `insertUnits` has to build
 * the strip before touches or jumps have cells to work on.
 */
#include "ui/ItemScrollSwitcher.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/KeepAlive.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/render/RectClipNode.h"
#include "ui/KitEngine.h"

ItemScrollSwitcher* ItemScrollSwitcher::create(const brisk::Size& size, const brisk::Vec2& focus, float spacing,
                                               float focusScale) {
    // With an inset of 0 the clipping area is as large as the whole widget.
    return create(size, focus, spacing, focusScale, static_cast<brisk::ImageFrame*>(nullptr), 0,
                  static_cast<brisk::ImageFrame*>(nullptr));
}

ItemScrollSwitcher* ItemScrollSwitcher::create(const brisk::Size& size, const brisk::Vec2& focus, float spacing,
                                               float focusScale, brisk::ImageFrame* plate, int inset,
                                               brisk::ImageFrame* innerBackground) {
    return brisk::createInitialised<ItemScrollSwitcher>(size, focus, spacing, focusScale, plate, inset, innerBackground);
}

ItemScrollSwitcher* ItemScrollSwitcher::create(const brisk::Size& size, const brisk::Vec2& focus, float spacing,
                                               float focusScale, const std::string& plateFrameName, int inset,
                                               const std::string& innerBackgroundFrameName) {
    brisk::ImageFrame* plate = kit::frameByName(plateFrameName);
    // An empty name means no inner background and is not looked up; `init` leaves that sprite out
    // for a null frame.
    brisk::ImageFrame* inner = innerBackgroundFrameName.empty() ? nullptr : kit::frameByName(innerBackgroundFrameName);
    return create(size, focus, spacing, focusScale, plate, inset, inner);
}

ItemScrollSwitcher* ItemScrollSwitcher::createWithPicture(const brisk::Size& size, const brisk::Vec2& focus,
                                                          float spacing, float focusScale,
                                                          const std::string& platePicture, int inset,
                                                          const std::string& innerBackgroundPicture) {
    // The first frame is held while the second is made, and both until `create` returns.
    brisk::Retained<brisk::ImageFrame> plate(kit::frameOfPicture(platePicture));
    brisk::Retained<brisk::ImageFrame> inner(innerBackgroundPicture.empty() ? nullptr
                                                                             : kit::frameOfPicture(innerBackgroundPicture));
    return create(size, focus, spacing, focusScale, plate.get(), inset, inner.get());
}

ItemScrollSwitcher::~ItemScrollSwitcher() = default;

// Builds the nodes and slot counts but no cells. It sets the focus index to 0, so
// `setOriginConfirm` has an effect only when called after it.
bool ItemScrollSwitcher::init(const brisk::Size& size, const brisk::Vec2& focus, float spacing, float focusScale,
                              brisk::ImageFrame* plate, int inset, brisk::ImageFrame* innerBackground) {
    if (!ShiningS9Sprite::init(plate, size)) return false;
    const float w = size.width;
    const float h = size.height;
    const float insetF = static_cast<float>(inset);

    // The rectangle is centred on the clip node's own origin and loses half the inset on each
    // side: width 200 with inset 10 runs from -95 to 95. As the node stands in the middle of the
    // plate, `focus` is measured from the plate's centre.
    brisk::Node* clip = brisk::RectClipNode::create(
        brisk::Rect(-(w - insetF) * 0.5f, -(h - insetF) * 0.5f, w - insetF, h - insetF));
    if (clip == nullptr) return false;
    clip->setPosition(w * 0.5f, h * 0.5f);
    addChild(clip, -1);
    if (innerBackground != nullptr) {
        // A background sprite that cannot be made is skipped, while a missing clip or content node
        // fails the whole `init`.
        ShiningS9Sprite* inner = ShiningS9Sprite::create(innerBackground, size);
        if (inner != nullptr) clip->addChild(inner, -1);
    }

    _origin = focus;
    _content = brisk::Node::create();
    if (_content == nullptr) return false;
    _content->setPosition(focus);
    clip->addChild(_content);

    _focusIndex = 0;
    _unitCount = 0;
    _spacing = spacing;
    _focusScale = focusScale;
    // This is the full distance between the centres of the focused cell and its neighbour, half a
    // scaled cell plus half a plain one: spacing 100 and focus scale 1.5 give 75 + 50 = 125.
    _halfStep = _spacing * (_focusScale + 1.0f) * 0.5f;
    if (_spacing > 0.0f) {
        // Whole steps between the focus and the edge, plus one: width 300, focus 0 and spacing 100
        // give 1 + 1 = 2 per side. A focus further right gains slots on the left and loses them on
        // the right.
        _leftSlots = static_cast<int>(std::trunc((w * 0.5f + focus.x) / _spacing)) + 1;
        _rightSlots = static_cast<int>(std::trunc((w * 0.5f - focus.x) / _spacing)) + 1;
    } else {
        BRISK_LOG_WARN("ItemScrollSwitcher: spacing %g is not positive, one cell per side", static_cast<double>(spacing));
        _leftSlots = _rightSlots = 1;
    }

    // Registered last, once everything above succeeded.
    return listenToTouches(this, this);
}

void ItemScrollSwitcher::onExit() {
    dropTouchListener();
    // With the touch forgotten, `isDragging` turns false and a late move or end event fails the
    // identity test.
    _scrollTouch = nullptr;
    ShiningS9Sprite::onExit();
}

void ItemScrollSwitcher::setOnUnitSelected(const SelectedCallback& callback) {
    // `reportFocus` calls the callback without testing it, and calling an empty `std::function`
    // throws.
    _onUnitSelected = callback ? callback : SelectedCallback([](int) {});
}

void ItemScrollSwitcher::cancelScrollControl() {
    unschedule(&ItemScrollSwitcher::confirmMotionStep);
    unschedule(&ItemScrollSwitcher::scrollSpeedListener);
    unschedule(&ItemScrollSwitcher::slowDownStep);
    _scrollTouch = nullptr;
    _scrollSpeed = 0.0f;
}

bool ItemScrollSwitcher::isGliding() const { return isScheduled(&ItemScrollSwitcher::slowDownStep); }
bool ItemScrollSwitcher::isSettling() const { return isScheduled(&ItemScrollSwitcher::confirmMotionStep); }

void ItemScrollSwitcher::computeWindow(int& prevCount, int& nextCount) {
    // The side that holds the earlier items fills up first at the start of the items.
    if (stripDirection().prevIndexStep < 0) {
        // `_leftSlots` belongs to the `_prevUnit` side and `_rightSlots` to the `_nextUnit` side,
        // so the other branch swaps slots and results together.
        computeWindowFor(_leftSlots, _rightSlots, prevCount, nextCount);
    } else {
        computeWindowFor(_rightSlots, _leftSlots, nextCount, prevCount);
    }
}

// Needs at least one item. Cells that find no item on one side are moved to the other, so `lead +
// trail` equals `total` for any focus, and a strip can be refocused without making cells. With 10
// items and 2 slots per side, focus 0 gives 0 and 4, focus 5 gives 2 and 2, focus 9 gives 4 and 0.
void ItemScrollSwitcher::computeWindowFor(int leadSlots, int trailSlots, int& lead, int& trail) {
    const int count = _unitCount;
    _focusIndex = std::max(0, std::min(_focusIndex, count - 1));
    const int e = _focusIndex;
    const int g = count - 1 - e;
    const int total = std::min(_leftSlots + _rightSlots, count - 1);
    lead = leadSlots;
    trail = trailSlots;
    if (e < leadSlots) {
        lead = e;
        trail = total - e;
    }
    if (trail > g) {
        trail = g;
        lead = total - g;
    }
}

ItemScrollUnit* ItemScrollSwitcher::takeCell(const UnitFactory& factory) {
    ItemScrollUnit* cell = factory ? factory() : nullptr;
    if (cell == nullptr) return nullptr;
    // A factory that hands out the same cell twice ends here too, because the first use gave it a
    // parent.
    if (cell->parent() != nullptr) {
        BRISK_LOG_WARN("ItemScrollSwitcher: the cell factory gave a cell that already has a parent");
        return nullptr;
    }
    return cell;
}

ItemScrollUnit* ItemScrollSwitcher::addNewCell(const UnitFactory& factory, brisk::Node* layer) {
    ItemScrollUnit* cell = takeCell(factory);
    if (cell != nullptr) layer->addChild(cell);
    return cell;
}

ItemScrollUnit* ItemScrollSwitcher::addNewCell(const UnitFactory& factory, brisk::Node* layer, int localZ) {
    ItemScrollUnit* cell = takeCell(factory);
    if (cell != nullptr) layer->addChild(cell, localZ);
    return cell;
}

// Needs a strip with at least one cell, since the old end is written to; `buildStrip` makes the
// focused cell both ends before it links more.
void ItemScrollSwitcher::linkLeft(ItemScrollUnit* cell) {
    cell->_prevUnit = nullptr;
    cell->_nextUnit = _leftUnit;
    _leftUnit->_prevUnit = cell;
    _leftUnit = cell;
}

void ItemScrollSwitcher::linkRight(ItemScrollUnit* cell) {
    cell->_nextUnit = nullptr;
    cell->_prevUnit = _rightUnit;
    _rightUnit->_nextUnit = cell;
    _rightUnit = cell;
}

// Needs at least two cells, because the neighbour of the old end becomes the new end. Just the
// links change here: the caller assigns the new item, and the next layout the place.
ItemScrollUnit* ItemScrollSwitcher::wrapRightToLeft() {
    ItemScrollUnit* cell = _rightUnit;
    _rightUnit = cell->_prevUnit;
    _rightUnit->_nextUnit = nullptr;
    linkLeft(cell);
    return cell;
}

ItemScrollUnit* ItemScrollSwitcher::wrapLeftToRight() {
    ItemScrollUnit* cell = _leftUnit;
    _leftUnit = cell->_nextUnit;
    _leftUnit->_prevUnit = nullptr;
    linkRight(cell);
    return cell;
}

void ItemScrollSwitcher::reportFocus() {
    // The copy keeps the running function alive if the callback sets another one. The callback may
    // also rebuild or empty the strip, so `_focusUnit` is read and tested after it.
    SelectedCallback run = _onUnitSelected;
    run(_focusIndex);
    if (_focusUnit != nullptr) _focusUnit->selectUnit();
}

bool ItemScrollSwitcher::buildStrip(int count, const UnitFactory& factory, brisk::Node* layer) {
    // Motion stops and the pointers are cleared before the old cells are removed, so no scheduled
    // step reaches a removed cell. `_focusIndex` is kept, which lets an index set beforehand pick
    // the opening item.
    cancelScrollControl();
    _focusUnit = _leftUnit = _rightUnit = nullptr;
    _unitCount = std::max(0, count);
    if (layer != nullptr) layer->removeAllChildren(true);
    if (_unitCount == 0 || layer == nullptr) return false;
    int prevCount = 0;
    int nextCount = 0;
    computeWindow(prevCount, nextCount);
    const int e = _focusIndex;
    const int prevIndexStep = stripDirection().prevIndexStep;

    // A missing factory or a factory that makes no cell leaves the widget empty.
    ItemScrollUnit* focused = addNewCell(factory, layer);
    if (focused == nullptr) {
        BRISK_LOG_ERROR("ItemScrollSwitcher: the cell factory made no cell, the strip stays empty");
        _unitCount = 0;
        return false;
    }
    focused->_prevUnit = focused->_nextUnit = nullptr;
    _focusUnit = _leftUnit = _rightUnit = focused;
    placeStripCell(focused, 0, e);
    // With `prevIndexStep` -1 and focus 3, this side gets items 2, 1 and so on, and the loop below
    // 4, 5 and so on. A factory that fails partway ends that side early and the cells made so far
    // stay.
    for (int k = 1; k <= prevCount; ++k) {
        ItemScrollUnit* cell = addNewCell(factory, layer);
        if (cell == nullptr) break;
        linkLeft(cell);
        placeStripCell(cell, -k, e + prevIndexStep * k);
    }
    for (int k = 1; k <= nextCount; ++k) {
        ItemScrollUnit* cell = addNewCell(factory, layer);
        if (cell == nullptr) break;
        linkRight(cell);
        placeStripCell(cell, k, e - prevIndexStep * k);
    }
    return true;
}

bool ItemScrollSwitcher::refocusStrip(int index) {
    cancelScrollControl();
    // Stored even when there is no strip, so the next `insertUnits` opens at it; `computeWindow`
    // clamps it otherwise.
    _focusIndex = index;
    if (_unitCount <= 0 || _leftUnit == nullptr) return false;
    int prevCount = 0;
    int nextCount = 0;
    computeWindow(prevCount, nextCount);
    const int e = _focusIndex;
    const int prevIndexStep = stripDirection().prevIndexStep;
    // The walk starts at the far `_prevUnit` end. Horizontally, with 10 items, 2 slots per side
    // and index 9, the offsets run from -4 to 0, the items from 5 to 9, and the last cell takes
    // the focus.
    int offset = -prevCount;
    for (ItemScrollUnit* cell = _leftUnit; cell != nullptr && offset <= nextCount; cell = cell->_nextUnit, ++offset) {
        if (offset == 0) _focusUnit = cell;
        placeStripCell(cell, offset, e - prevIndexStep * offset);
    }
    return true;
}

void ItemScrollSwitcher::placeStripCell(ItemScrollUnit* cell, int offset, int index) {
    const scroll_motion::Axis axis = stripDirection().axis;
    if (offset == 0) {
        scroll_motion::setAlong(cell, axis, 0.0f);
        cell->setScale(_focusScale);
    } else {
        // The first neighbour stands `_halfStep` away and later ones a plain spacing further: with
        // 125 and 100, offsets 1, 2 and -2 land at 125, 225 and -225.
        const float beyond = static_cast<float>(std::abs(offset) - 1) * _spacing + _halfStep;
        scroll_motion::setAlong(cell, axis, offset < 0 ? -beyond : beyond);
        cell->setScale(1.0f);
    }
    cell->resetUnit(index);
}

void ItemScrollSwitcher::insertUnits(int count, const UnitFactory& factory) {
    // The selection callback runs inside this call and may drop the widget, while `shakeMotion`
    // still needs it.
    const brisk::KeepAlive keep(this);
    if (!buildStrip(count, factory, _content)) return;
    reportFocus();
    shakeMotion();
}

void ItemScrollSwitcher::selectUnit(int index) {
    const brisk::KeepAlive keep(this);
    if (!refocusStrip(index)) return;
    resetUnitPosition();
    reportFocus();
    shakeMotion();
}

void ItemScrollSwitcher::resetUnitPosition() {
    scroll_motion::spreadFromFocus(_focusUnit, stripDirection().axis, _spacing, _halfStep, _focusScale);
}

void ItemScrollSwitcher::moveUnits(float step) {
    const StripDirection direction = stripDirection();
    stepFocus(step, direction.axis, direction.prevIndexStep);
}

// Scales the step by the focus scale, so 10 units of finger travel at scale 1.5 shift the focused
// cell by 15. The focus is walked before the layout, which starts from the new focused cell. The
// callback runs on every step, also when the item in focus stays the same.
void ItemScrollSwitcher::stepFocus(float step, scroll_motion::Axis axis, int prevIndexStep) {
    const brisk::KeepAlive keep(this);
    if (_focusUnit == nullptr) return;
    const float d = step * _focusScale;
    scroll_motion::setAlong(_focusUnit, axis, scroll_motion::along(_focusUnit, axis) + d);
    walkFocus(d, axis, prevIndexStep);
    resetUnitPosition();
    reportFocus();
}

// Neighbours still stand where the last layout put them, so a cell that takes over the focus is
// first moved by `d` itself. From a strip at rest with `_halfStep` 125 the edge is 62.5: a `d` of
// 70 passes it, and the `_prevUnit` cell takes over at -125 + 70 = -55. A larger `d` can pass
// several cells in one call.
void ItemScrollSwitcher::walkFocus(float d, scroll_motion::Axis axis, int prevIndexStep,
                                   const std::function<void()>& handedOn) {
    using scroll_motion::along;
    using scroll_motion::setAlong;
    const float edge = _halfStep * 0.5f;
    const auto hasItem = [this](int index) { return index >= 0 && index < _unitCount; };
    if (d > 0.0f) {
        // Past the centre on this side the focus lies between the cell and its `_prevUnit`, so the
        // neighbour behind goes back to plain size.
        if (along(_focusUnit, axis) > 0.0f && _focusUnit->_nextUnit != nullptr) _focusUnit->_nextUnit->setScale(1.0f);
        while (along(_focusUnit, axis) > edge) {
            if (_focusUnit->_prevUnit == nullptr) {
                // No cell is left to take over: the focused one is held at the edge, and the zero
                // speed makes a glide end in this frame and settle back.
                setAlong(_focusUnit, axis, edge);
                _scrollSpeed = 0.0f;
                break;
            }
            _focusUnit = _focusUnit->_prevUnit;
            _focusIndex += prevIndexStep;
            if (handedOn) handedOn();
            setAlong(_focusUnit, axis, along(_focusUnit, axis) + d);
            if (along(_focusUnit, axis) > 0.0f && _focusUnit->_nextUnit != nullptr) {
                _focusUnit->_nextUnit->setScale(1.0f);
            }
        }
        // The cell that scrolled out at the positive end comes round to the negative end.
        while (_focusUnit->checkDistanceRight(_rightUnit) > _rightSlots && _rightUnit->_prevUnit != nullptr &&
               hasItem(_leftUnit->getCurrentIndex() + prevIndexStep)) {
            // The index is read before the wrap, which replaces `_leftUnit`. Horizontally a left
            // end at item 3 brings in item 2; at item 0 the loop stops, and the surplus cell stays
            // at the right end.
            const int index = _leftUnit->getCurrentIndex() + prevIndexStep;
            wrapRightToLeft()->resetUnit(index);
        }
    } else {
        // Mirror of the branch above for negative steps, with the index change reversed; a step of
        // 0 also comes here.
        if (along(_focusUnit, axis) < 0.0f && _focusUnit->_prevUnit != nullptr) _focusUnit->_prevUnit->setScale(1.0f);
        while (along(_focusUnit, axis) < -edge) {
            if (_focusUnit->_nextUnit == nullptr) {
                setAlong(_focusUnit, axis, -edge);
                _scrollSpeed = 0.0f;
                break;
            }
            _focusUnit = _focusUnit->_nextUnit;
            _focusIndex -= prevIndexStep;
            if (handedOn) handedOn();
            setAlong(_focusUnit, axis, along(_focusUnit, axis) + d);
            if (along(_focusUnit, axis) < 0.0f && _focusUnit->_prevUnit != nullptr) {
                _focusUnit->_prevUnit->setScale(1.0f);
            }
        }
        while (_focusUnit->checkDistanceLeft(_leftUnit) > _leftSlots && _leftUnit->_nextUnit != nullptr &&
               hasItem(_rightUnit->getCurrentIndex() - prevIndexStep)) {
            const int index = _rightUnit->getCurrentIndex() - prevIndexStep;
            wrapLeftToRight()->resetUnit(index);
        }
    }
}

bool ItemScrollSwitcher::isInside(const brisk::Vec2& point) const {
    const brisk::Size& size = contentSize();
    return point.x >= 0.0f && point.x <= size.width && point.y >= 0.0f && point.y <= size.height;
}

bool ItemScrollSwitcher::onTouchBegan(brisk::Touch* touch, brisk::Event*) {
    if (_unitCount < _minUnitCount || _focusUnit == nullptr) return false;
    const brisk::Vec2 point = worldToNodeSpace(touch->location());
    if (!isInside(point)) return false;
    _scrollTouch = touch;
    _scrollSpeed = 0.0f;
    // Equal positions make the first drag step 0, so the strip does not jump to the finger.
    _touchPosition = _lastPosition = getSpeedPosition(point);
    unschedule(&ItemScrollSwitcher::confirmMotionStep);
    unschedule(&ItemScrollSwitcher::scrollSpeedListener);
    unschedule(&ItemScrollSwitcher::slowDownStep);
    schedule(&ItemScrollSwitcher::scrollSpeedListener);
    return true;
}

void ItemScrollSwitcher::onTouchMoved(brisk::Touch* touch, brisk::Event* event) {
    if (touch == nullptr || touch != _scrollTouch) return;
    const brisk::Vec2 point = worldToNodeSpace(touch->location());
    if (isInside(point)) {
        // The strip is not moved here: the next frame's `scrollSpeedListener` takes the latest
        // position, which merges several moves into one step.
        _touchPosition = getSpeedPosition(point);
    } else {
        // Leaving the plate counts as a release, and later events of this touch are ignored.
        onTouchEnded(touch, event);
    }
}

void ItemScrollSwitcher::onTouchEnded(brisk::Touch* touch, brisk::Event*) {
    if (touch == nullptr || touch != _scrollTouch) return;
    _scrollTouch = nullptr;
    unschedule(&ItemScrollSwitcher::scrollSpeedListener);
    unschedule(&ItemScrollSwitcher::slowDownStep);
    schedule(&ItemScrollSwitcher::slowDownStep);
}

void ItemScrollSwitcher::onTouchCancelled(brisk::Touch* touch, brisk::Event* event) { onTouchEnded(touch, event); }

void ItemScrollSwitcher::scrollSpeedListener(float dt) {
    const float step = _touchPosition - _lastPosition;
    _lastPosition = _touchPosition;
    // Very short frames move the strip but keep the earlier speed, as dividing by a tiny time
    // would exaggerate it. The speed is set before `moveUnits`, so the zero that `walkFocus`
    // writes at an end of the strip survives.
    if (dt > kSpeedSampleMinDt) _scrollSpeed = step / dt;
    moveUnits(step);
}

void ItemScrollSwitcher::slowDownStep(float dt) {
    moveUnits(dt * _scrollSpeed);
    // The decay is per frame, whatever `dt` is. Squares compare the size of the speed in both
    // directions: at spacing 100, a speed of 300 falls below the limit after 14 frames, and
    // settling takes over.
    _scrollSpeed *= kGlideDecay;
    if (_scrollSpeed * _scrollSpeed < _spacing * _spacing) {
        unschedule(&ItemScrollSwitcher::slowDownStep);
        unschedule(&ItemScrollSwitcher::confirmMotionStep);
        schedule(&ItemScrollSwitcher::confirmMotionStep);
    }
}

// A fixed function to schedule, so that `isSettling` and the unschedule calls still match when a
// subclass overrides `confirmMotion`.
void ItemScrollSwitcher::confirmMotionStep(float dt) { confirmMotion(dt); }

void ItemScrollSwitcher::confirmMotion(float) {
    if (_focusUnit == nullptr || scroll_motion::settleFocus(_focusUnit, stripDirection().axis, kSettleFactor)) {
        unschedule(&ItemScrollSwitcher::confirmMotionStep);
    }
    // The neighbours are laid out after the last settling step too, so they follow the focused
    // cell to its final place.
    if (_focusUnit != nullptr) resetUnitPosition();
}

void ItemScrollSwitcher::shakeMotion() {
    if (_content == nullptr) return;
    // `_origin` is the resting place of `_content` set in `init`, and the shake runs along the
    // strip's own axis.
    scroll_motion::shake(_content, _origin, stripDirection().axis);
}
