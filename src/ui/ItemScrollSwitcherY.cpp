/*
 * Sets up the strip for vertical use, while cells, touches and motion are handled by the
 * horizontal switcher through its virtual methods. The factories turn frame names or pictures into
 * frames and end in the shared `init`. That runs the base `init` first and then replaces the slot
 * counts, which the base took from the width. The counts have to be in place before `insertUnits`,
 * which sizes the strip by them.
 */
#include "ui/ItemScrollSwitcherY.h"

#include <cmath>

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
    // An empty name stands for no inner background and passes a null frame on.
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
    // Counts the slots from the height: 400 high, focus 50 above the centre and spacing 100 give
    // 250 / 100, so 2 + 1 = 3 below, and 150 / 100, so 1 + 1 = 2 above. A spacing that is not
    // positive keeps the base's one slot per side and avoids the division.
    if (_spacing > 0.0f) {
        setSlots(static_cast<int>(std::trunc((size.height * 0.5f + focus.y) / _spacing)) + 1,
                 static_cast<int>(std::trunc((size.height * 0.5f - focus.y) / _spacing)) + 1);
    }
    return true;
}
