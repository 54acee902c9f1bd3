#pragma once

#include <functional>
#include <string>

#include "core/MyLuaHandler.h"
#include "engine/math/Rect.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"
#include "ui/ItemControl.h"
#include "ui/ItemScrollUnit.h"
#include "ui/ScrollMotion.h"
#include "ui/ShiningS9Sprite.h"

namespace brisk {
class Event;
class Node;
class ImageFrame;
class Touch;
}  // namespace brisk

// A horizontal recycling carousel. A strip of cells (`ItemScrollUnit`) stands for a number of data
// items; the focused cell sits at the focus position scaled up by the focus scale. The player drags
// the strip, it glides on with a decaying speed after release, and the focused cell then settles on the
// focus position. The strip holds only the cells that fit beside the focus and refills cells that
// scroll out at one end for the items coming in at the other.
//
// The plate is a shining scale-9 sprite of the switcher's size; the strip lives in a rectangular
// clipping area inside it. Touches are taken inside the plate while there are items.
class ItemScrollSwitcher : public ShiningS9Sprite, public ItemControl {
public:
    using SelectedCallback = std::function<void(int)>;
    using UnitFactory = std::function<ItemScrollUnit*()>;

    // Speed decay per glide frame, settle factor per frame, and the least frame time that samples speed.
    static constexpr float kGlideDecay = 0.92f;
    static constexpr float kSettleFactor = 0.96f;
    static constexpr float kSpeedSampleMinDt = 0.01f;

    static ItemScrollSwitcher* create(const brisk::Size& size, const brisk::Vec2& focus, float spacing, float focusScale);
    static ItemScrollSwitcher* create(const brisk::Size& size, const brisk::Vec2& focus, float spacing, float focusScale,
                                      brisk::ImageFrame* plate, int inset, brisk::ImageFrame* innerBackground);
    static ItemScrollSwitcher* create(const brisk::Size& size, const brisk::Vec2& focus, float spacing, float focusScale,
                                      const std::string& plateFrameName, int inset,
                                      const std::string& innerBackgroundFrameName);
    static ItemScrollSwitcher* createWithPicture(const brisk::Size& size, const brisk::Vec2& focus, float spacing,
                                                 float focusScale, const std::string& platePicture, int inset,
                                                 const std::string& innerBackgroundPicture);

    ~ItemScrollSwitcher() override;

    // Empty callables are stored as no-ops.
    void setOnUnitSelected(const SelectedCallback& callback);
    // The data index the next `insertUnits` opens at.
    void setOriginConfirm(int index) { _focusIndex = index; }
    // Stops dragging, gliding and settling.
    void cancelScrollControl();

    virtual void moveUnits(float step);
    virtual void resetUnitPosition();
    virtual void confirmMotion(float dt);
    virtual void shakeMotion();
    virtual float getSpeedPosition(const brisk::Vec2& point) { return point.x; }
    using ShiningS9Sprite::init;
    virtual bool init(const brisk::Size& size, const brisk::Vec2& focus, float spacing, float focusScale,
                      brisk::ImageFrame* plate, int inset, brisk::ImageFrame* innerBackground);
    // Jumps to a data index (clamped) with the cells the strip already has.
    virtual void selectUnit(int index);
    // Rebuilds the strip for `count` items, making the cells it needs with `factory`.
    virtual void insertUnits(int count, const UnitFactory& factory);
    virtual bool onTouchBegan(brisk::Touch* touch, brisk::Event* event);
    virtual void onTouchMoved(brisk::Touch* touch, brisk::Event* event);
    virtual void onTouchEnded(brisk::Touch* touch, brisk::Event* event);
    virtual void onTouchCancelled(brisk::Touch* touch, brisk::Event* event);

    void onExit() override;

    // The per-frame steps: dragging, gliding and settling.
    void scrollSpeedListener(float dt);
    void slowDownStep(float dt);
    void confirmMotionStep(float dt);

    // ---- Inspection ------------------------------------------------------------------------------
    int getFocusIndex() const { return _focusIndex; }
    int getUnitCount() const { return _unitCount; }
    ItemScrollUnit* getFocusUnit() const { return _focusUnit; }
    ItemScrollUnit* getLeftUnit() const { return _leftUnit; }
    ItemScrollUnit* getRightUnit() const { return _rightUnit; }
    brisk::Node* getContent() const { return _content; }
    float getHalfStep() const { return _halfStep; }
    int getLeftSlots() const { return _leftSlots; }
    int getRightSlots() const { return _rightSlots; }
    float getScrollSpeed() const { return _scrollSpeed; }
    bool isDragging() const { return _scrollTouch != nullptr; }
    bool isGliding() const;
    bool isSettling() const;

    ItemScrollSwitcher() = default;

protected:
    // Which way the strip runs: the axis its cells stand along, and the change in data index from a cell
    // to its `_prevUnit` (-1 when earlier items lie on the negative side, +1 when later ones do).
    struct StripDirection {
        scroll_motion::Axis axis;
        int prevIndexStep;
    };
    virtual StripDirection stripDirection() const { return {scroll_motion::Axis::X, -1}; }

    // How many cells of the strip stand on the `_prevUnit` side (`prevCount`) and the `_nextUnit` side
    // (`nextCount`) of the focused one for the current items; clamps the focus index into the items.
    void computeWindow(int& prevCount, int& nextCount);
    // The same window for any order of the sides: `lead` cells on the side holding `leadSlots`.
    void computeWindowFor(int leadSlots, int trailSlots, int& lead, int& trail);
    // The one strip builder: stops any motion, empties `layer`, takes the item count and builds the cells
    // of the window around the clamped focus index on `layer`, linked from `_leftUnit` to `_rightUnit`,
    // each handed its place and item through `placeStripCell`. False when no strip stands (no items, or
    // a factory that makes no cell, which leaves the widget empty).
    bool buildStrip(int count, const UnitFactory& factory, brisk::Node* layer);
    // The one refocus: stops any motion, clamps the focus to `index` and hands every cell of the strip
    // its place and item around it; `_focusUnit` becomes the cell of the focused item. False when there
    // is no strip to refocus.
    bool refocusStrip(int index);
    // Puts a strip cell `offset` steps from the focus (negative on the `_prevUnit` side, 0 for the focused
    // cell) and gives it item `index`: the focused cell at the focus position and scale, the others at
    // scale 1 a step apart beyond the focused cell's half step.
    virtual void placeStripCell(ItemScrollUnit* cell, int offset, int index);
    // Slot counts of the two sides of the focus.
    void setSlots(int leftSlots, int rightSlots) {
        _leftSlots = leftSlots;
        _rightSlots = rightSlots;
    }
    // A new cell from `factory` for the strip: null (with a warning for a cell that already has a parent)
    // when the factory is empty or gives no usable cell.
    ItemScrollUnit* takeCell(const UnitFactory& factory);
    // `takeCell`, then the cell is added to `layer` (at its own local z, or at `localZ`).
    ItemScrollUnit* addNewCell(const UnitFactory& factory, brisk::Node* layer);
    ItemScrollUnit* addNewCell(const UnitFactory& factory, brisk::Node* layer, int localZ);
    // Link a new cell beyond the left (`_prevUnit`) or right (`_nextUnit`) end of the strip.
    void linkLeft(ItemScrollUnit* cell);
    void linkRight(ItemScrollUnit* cell);
    // Recycling: the cell at one end of the strip is moved round to the other end and returned.
    ItemScrollUnit* wrapRightToLeft();
    ItemScrollUnit* wrapLeftToRight();
    // A drag or glide step along `axis`: moves the focused cell, walks the focus, lays the strip out
    // and reports. `prevIndexStep` is the change in data index from a cell to its `_prevUnit`.
    void stepFocus(float step, scroll_motion::Axis axis, int prevIndexStep);
    // After the focused cell moved by `d`: hands the focus on while it sits past half a step (calling
    // `handedOn` after each hand-over), stops at the ends and recycles the cells left behind.
    void walkFocus(float d, scroll_motion::Axis axis, int prevIndexStep, const std::function<void()>& handedOn = {});
    // Tells the callback and the focused cell which item is in focus.
    void reportFocus();

    int _minUnitCount = 1;
    brisk::Touch* _scrollTouch = nullptr;  // compared by identity only
    brisk::Node* _content = nullptr;       // a child of the clipping area
    float _focusScale = 1.0f;
    float _spacing = 0.0f;
    float _halfStep = 0.0f;
    float _touchPosition = 0.0f;
    float _lastPosition = 0.0f;
    float _scrollSpeed = 0.0f;
    SelectedCallback _onUnitSelected = [](int) {};
    brisk::Vec2 _origin;
    MyLuaHandler _luaSelected;
    MyLuaHandler _luaMoved;

private:
    bool isInside(const brisk::Vec2& point) const;

    // The strip: its ends and focused cell, the focused item, the item count and the slots per side.
    // Only the builder, the refocus and the focus walk change them.
    int _leftSlots = 0;
    int _rightSlots = 0;
    int _focusIndex = 0;
    int _unitCount = 0;
    ItemScrollUnit* _leftUnit = nullptr;
    ItemScrollUnit* _rightUnit = nullptr;
    ItemScrollUnit* _focusUnit = nullptr;
};
