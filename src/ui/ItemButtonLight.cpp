/*
 * Answers touches on a single picture and shows its state by brightness, shine and grey instead of
 * swapping frames. The sprite is initialised first, then the button registers, directly or through
 * `initWithLabel` when there is a caption. The overridden brightness setters hand each value to
 * the caption too, so the press and release looks need only set the button's own brightness.
 */
#include "ui/ItemButtonLight.h"

#include "engine/base/Counted.h"
#include "engine/input/Touch.h"
#include "ui/KitEngine.h"
#include "ui/SmartLabel.h"

ItemButtonLight* ItemButtonLight::create(brisk::ImageFrame* frame) {
    return brisk::createInitialised<ItemButtonLight>(frame);
}

ItemButtonLight* ItemButtonLight::create(const std::string& frameName) { return create(kit::frameByName(frameName)); }

ItemButtonLight* ItemButtonLight::createWithPicture(const std::string& fileName) {
    brisk::ImageFrame* frame = kit::frameOfPicture(fileName);
    return frame != nullptr ? create(frame) : nullptr;
}

ItemButtonLight* ItemButtonLight::create(const std::string& frameName, const std::string& styleName,
                                         const std::string& textTag) {
    // A null frame is not stopped here, unlike in `createWithPicture`; `ShiningSprite::init`
    // decides.
    brisk::ImageFrame* frame = kit::frameByName(frameName);
    return brisk::createInitialised<ItemButtonLight>(frame, styleName, textTag);
}

bool ItemButtonLight::init(brisk::ImageFrame* frame) {
    if (!ShiningSprite::init(frame)) return false;
    return ItemButton::init(this);
}

bool ItemButtonLight::init(brisk::ImageFrame* frame, const std::string& styleName, const std::string& textTag) {
    if (!ShiningSprite::init(frame)) return false;
    return initWithLabel(this, SmartLabel::create(styleName, textTag));
}

void ItemButtonLight::onExit() {
    exitButton(this);
    ShiningSprite::onExit();
}

bool ItemButtonLight::checkTouchInArea(brisk::Touch* touch) {
    const brisk::Vec2 p = worldToNodeSpace(touch->location());
    if (p.x < 0.0f || p.y < 0.0f || p.x > contentSize().width || p.y > contentSize().height) return false;
    if (frame() != nullptr) {
        // The frame's original size is a second limit: with a content width of 200 and a picture
        // width of 150, x = 170 passes the first test and is refused here.
        const brisk::Size picture = frame()->originalSizeInPixels();
        if (p.x > picture.width || p.y > picture.height) return false;
    }
    return true;
}

void ItemButtonLight::viewLightMultiple(float multiple) {
    ShiningSprite::viewLightMultiple(multiple);
    // Null for a button without a caption, and until `initWithLabel` has run.
    if (_label != nullptr) _label->setLightMultiple(multiple);
}

void ItemButtonLight::setLightMultiple(float multiple) {
    ShiningSprite::setLightMultiple(multiple);
    if (_label != nullptr) _label->setLightMultiple(multiple);
}

void ItemButtonLight::effectSelected() { shineWithLabel(*this, 3.0f, 3.0f); }
void ItemButtonLight::effecCancelSelected() { stopShiningWithLabel(*this); }
void ItemButtonLight::effectLocked() { greyWithLabel(*this, true); }
void ItemButtonLight::effectUnlocked() { greyWithLabel(*this, false); }

void ItemButtonLight::effectReleased() { setLightMultiple(1.0f); }
void ItemButtonLight::effectPressed() { setLightMultiple(getMaxLightMultiple()); }
