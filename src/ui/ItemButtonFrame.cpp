/*
 * Builds a touchable picture that shows one of three image frames as it is idle, pressed or
 * locked. The creators turn names or paths into frames and lead to one of two `init` overloads;
 * both fill the frame slots through `initFrames` before the button is registered, since a touch
 * needs the looks in place. The touch logic then calls the effect methods, which go through
 * `show`. Leaving the scene empties the slots, so later looks change nothing.
 */
#include "ui/ItemButtonFrame.h"

#include "engine/base/Counted.h"
#include "engine/input/Touch.h"
#include "ui/KitEngine.h"
#include "ui/SmartLabel.h"

namespace {

// Null passes straight through, as a missing frame is allowed; the reference taken here is the one
// `dropFrames` gives back.
brisk::ImageFrame* retained(brisk::ImageFrame* frame) {
    if (frame != nullptr) frame->retain();
    return frame;
}

}  // namespace

ItemButtonFrame* ItemButtonFrame::create(brisk::ImageFrame* normal, brisk::ImageFrame* pressed,
                                         brisk::ImageFrame* locked) {
    return brisk::createInitialised<ItemButtonFrame>(normal, pressed, locked);
}

ItemButtonFrame* ItemButtonFrame::create(const std::string& normal, const std::string& pressed,
                                         const std::string& locked) {
    return create(kit::frameByName(normal), kit::frameByName(pressed), kit::frameByName(locked));
}

ItemButtonFrame* ItemButtonFrame::create(const std::string& normal, const std::string& pressed,
                                         const std::string& locked, const std::string& styleName,
                                         const std::string& textTag) {
    brisk::ImageFrame* n = kit::frameByName(normal);
    brisk::ImageFrame* p = kit::frameByName(pressed);
    brisk::ImageFrame* l = kit::frameByName(locked);
    return brisk::createInitialised<ItemButtonFrame>(n, p, l, styleName, textTag);
}

// With four strings the third is the style name, not the locked frame; the empty locked name makes
// `initFrames` fall back to the pressed frame.
ItemButtonFrame* ItemButtonFrame::create(const std::string& normal, const std::string& pressed,
                                         const std::string& styleName, const std::string& textTag) {
    return create(normal, pressed, std::string(), styleName, textTag);
}

ItemButtonFrame* ItemButtonFrame::createWithPicture(const std::string& normal, const std::string& pressed,
                                                    const std::string& locked, const std::string& styleName,
                                                    const std::string& textTag) {
    brisk::ImageFrame* n = kit::frameOfPicture(normal);
    brisk::ImageFrame* p = kit::frameOfPicture(pressed);
    if (n == nullptr || p == nullptr) return nullptr;
    brisk::ImageFrame* l = kit::frameOfPicture(locked);
    return brisk::createInitialised<ItemButtonFrame>(n, p, l, styleName, textTag);
}

ItemButtonFrame* ItemButtonFrame::createWithPicture(const std::string& normal, const std::string& pressed,
                                                    const std::string& styleName, const std::string& textTag) {
    return createWithPicture(normal, pressed, std::string(), styleName, textTag);
}

// Covers a button that never left a scene; after `onExit` the slots are already null, so nothing
// is released twice.
ItemButtonFrame::~ItemButtonFrame() { dropFrames(); }

bool ItemButtonFrame::initFrames(brisk::ImageFrame* normal, brisk::ImageFrame* pressed, brisk::ImageFrame* locked) {
    if (!ShiningSprite::init(normal)) return false;
    dropFrames();
    _normalFrame = retained(normal);
    _pressedFrame = retained(pressed);
    // Without a locked frame the pressed one fills two slots and is retained twice, matching the
    // two releases in `dropFrames`.
    _lockedFrame = retained(locked != nullptr ? locked : pressed);
    return true;
}

bool ItemButtonFrame::init(brisk::ImageFrame* normal, brisk::ImageFrame* pressed, brisk::ImageFrame* locked) {
    if (!initFrames(normal, pressed, locked)) return false;
    return ItemButton::init(this);
}

bool ItemButtonFrame::init(brisk::ImageFrame* normal, brisk::ImageFrame* pressed, brisk::ImageFrame* locked,
                           const std::string& styleName, const std::string& textTag) {
    if (!initFrames(normal, pressed, locked)) return false;
    return initWithLabel(this, SmartLabel::create(styleName, textTag));
}

void ItemButtonFrame::dropFrames() {
    for (brisk::ImageFrame** slot : {&_normalFrame, &_pressedFrame, &_lockedFrame}) {
        if (*slot != nullptr) (*slot)->release();
        *slot = nullptr;
    }
}

void ItemButtonFrame::onExit() {
    // Emptied first, so a callback run by `exitButton` can no longer change the picture through
    // the effect methods.
    dropFrames();
    exitButton(this);
    ShiningSprite::onExit();
}

void ItemButtonFrame::show(brisk::ImageFrame* frame) {
    // Null keeps the current picture, whether the frame was never given or has been dropped.
    if (frame != nullptr) setFrame(frame);
}

bool ItemButtonFrame::checkTouchInArea(brisk::Touch* touch) {
    const brisk::Vec2 p = worldToNodeSpace(touch->location());
    // Edges count as inside: on a 100 by 40 picture (100, 40) hits and (101, 20) misses.
    return p.x >= 0.0f && p.y >= 0.0f && p.x <= contentSize().width && p.y <= contentSize().height;
}

void ItemButtonFrame::effectLocked() { show(_lockedFrame); }
void ItemButtonFrame::effectUnlocked() { show(_normalFrame); }
void ItemButtonFrame::effectReleased() { show(_normalFrame); }
void ItemButtonFrame::effectPressed() { show(_pressedFrame); }
