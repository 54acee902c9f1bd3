#pragma once

#include "ui/ItemScrollSwitcher.h"

// The scroll switcher turned to the vertical axis: the strip runs up and down, the data index grows
// downward (the first item at the top), and a finger dragging upward brings the following items to the
// focus. A cell's `_prevUnit` is the cell below it (the next item), its `_nextUnit` the cell above;
// `_leftUnit` is the bottom cell, `_rightUnit` the top one; `_leftSlots` counts the cells kept below the
// focused one, `_rightSlots` those above.
class ItemScrollSwitcherY : public ItemScrollSwitcher {
public:
    static ItemScrollSwitcherY* create(const brisk::Size& size, const brisk::Vec2& focus, float spacing,
                                       float focusScale);
    static ItemScrollSwitcherY* create(const brisk::Size& size, const brisk::Vec2& focus, float spacing,
                                       float focusScale, brisk::ImageFrame* plate, int inset,
                                       brisk::ImageFrame* innerBackground);
    static ItemScrollSwitcherY* create(const brisk::Size& size, const brisk::Vec2& focus, float spacing,
                                       float focusScale, const std::string& plateFrameName, int inset,
                                       const std::string& innerBackgroundFrameName);
    static ItemScrollSwitcherY* createWithPicture(const brisk::Size& size, const brisk::Vec2& focus, float spacing,
                                                  float focusScale, const std::string& platePicture, int inset,
                                                  const std::string& innerBackgroundPicture);
    ~ItemScrollSwitcherY() override = default;

    bool init(const brisk::Size& size, const brisk::Vec2& focus, float spacing, float focusScale,
              brisk::ImageFrame* plate, int inset, brisk::ImageFrame* innerBackground) override;
    float getSpeedPosition(const brisk::Vec2& point) override { return point.y; }

    ItemScrollSwitcherY() = default;

protected:
    // The cell below is the next item, so a step to `_prevUnit` raises the data index.
    StripDirection stripDirection() const override { return {scroll_motion::Axis::Y, +1}; }
};
