#pragma once

#include "ui/ItemScrollSwitcher.h"

// A scroll switcher whose cells lie stacked like a hand of cards: the focused cell on top at the focus
// scale, its neighbours underneath and never farther than one spacing from the focus position. Two
// cells stay on each side, so the stack holds at most five. Dragging, gliding, settling and the shake
// are the switcher's; the focused cell's own selection hook is never called.
class ItemScrollCard : public ItemScrollSwitcher {
public:
    static constexpr int kSideSlots = 2;

    static ItemScrollCard* create(const brisk::Size& size, const brisk::Vec2& focus, float spacing, float focusScale);
    static ItemScrollCard* create(const brisk::Size& size, const brisk::Vec2& focus, float spacing, float focusScale,
                                  brisk::ImageFrame* plate, int inset);
    static ItemScrollCard* create(const brisk::Size& size, const brisk::Vec2& focus, float spacing, float focusScale,
                                  const std::string& plateFrameName, int inset);
    // A picture that does not load gives a stack without a plate picture.
    static ItemScrollCard* createWithPicture(const brisk::Size& size, const brisk::Vec2& focus, float spacing,
                                             float focusScale, const std::string& platePicture, int inset);
    ~ItemScrollCard() override = default;

    using ItemScrollSwitcher::init;
    virtual bool init(const brisk::Size& size, const brisk::Vec2& focus, float spacing, float focusScale,
                      brisk::ImageFrame* plate, int inset);
    void moveUnits(float step) override;
    void resetUnitPosition() override;
    void selectUnit(int index) override;
    void insertUnits(int count, const UnitFactory& factory) override;

    ItemScrollCard() = default;

protected:
    // Neighbours lie one spacing from the focus position, each under the one nearer the focus.
    void placeStripCell(ItemScrollUnit* cell, int offset, int index) override;

private:
    // Focused cell on top, its neighbours under it, the next ones under those.
    void stackOrder();
    void report();
};
