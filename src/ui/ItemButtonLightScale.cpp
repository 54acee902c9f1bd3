/*
 * Joins a scale-9 plate and a caption into one button that cannot exist without its label. The
 * creators resolve the frame and lead to an `init` overload; each overload builds the plate, makes
 * a label and passes it to `adoptLabel`, which attaches it and registers the button. Brightness
 * reaches the caption from the plate, while shine and grey go to both through the helpers of
 * `ItemButton`.
 */
#include "ui/ItemButtonLightScale.h"

#include "core/LabelConfig.h"
#include "engine/base/Counted.h"
#include "engine/input/Touch.h"
#include "ui/KitEngine.h"
#include "ui/SmartLabel.h"

ItemButtonLightScale* ItemButtonLightScale::create(brisk::ImageFrame* frame, const brisk::Size& size,
                                                   const std::string& styleName, const std::string& textTag) {
    return brisk::createInitialised<ItemButtonLightScale>(frame, size, styleName, textTag);
}

ItemButtonLightScale* ItemButtonLightScale::create(const std::string& frameName, const brisk::Size& size,
                                                   const std::string& styleName, const std::string& textTag) {
    return create(kit::frameByName(frameName), size, styleName, textTag);
}

ItemButtonLightScale* ItemButtonLightScale::createWithPicture(const std::string& fileName, const brisk::Size& size,
                                                              const std::string& styleName,
                                                              const std::string& textTag) {
    brisk::ImageFrame* frame = kit::frameOfPicture(fileName);
    // An unloadable picture stops here, whereas `create` by frame name passes a null frame on for
    // the plate's `init` to judge.
    return frame != nullptr ? create(frame, size, styleName, textTag) : nullptr;
}

ItemButtonLightScale* ItemButtonLightScale::create(brisk::ImageFrame* frame, const brisk::Size& size,
                                                   const brisk::Rect& capInsets, const std::string& styleName,
                                                   const std::string& textTag) {
    return brisk::createInitialised<ItemButtonLightScale>(frame, size, capInsets, styleName, textTag);
}

ItemButtonLightScale* ItemButtonLightScale::create(const std::string& frameName, const brisk::Size& size,
                                                   const brisk::Rect& capInsets, const std::string& styleName,
                                                   const std::string& textTag) {
    return create(kit::frameByName(frameName), size, capInsets, styleName, textTag);
}

bool ItemButtonLightScale::adoptLabel(SmartLabel* label) {
    // Checked before anything is attached: a failed label makes `init` fail and leaves the plate
    // with neither caption nor listener.
    if (label == nullptr) return false;
    addShiningChild(label);
    // Registered last, once the plate and its caption exist.
    return initWithLabel(this, label);
}

bool ItemButtonLightScale::init(brisk::ImageFrame* frame, const brisk::Size& size, const brisk::Rect& capInsets,
                                const std::string& styleName, const std::string& textTag) {
    // The plate comes first, as the label becomes its child; if the plate fails, no label is made.
    if (!ShiningS9Sprite::init(frame, size, capInsets)) return false;
    return adoptLabel(SmartLabel::create(styleName, textTag));
}

bool ItemButtonLightScale::init(brisk::ImageFrame* frame, const brisk::Size& size, const std::string& styleName,
                                const std::string& textTag) {
    if (!ShiningS9Sprite::init(frame, size)) return false;
    return adoptLabel(SmartLabel::create(styleName, textTag));
}

// Describes the caption by font file, size and colours instead of a style name; font fields other
// than path and size keep their defaults.
bool ItemButtonLightScale::init(brisk::ImageFrame* frame, const brisk::Size& size, const std::string& text,
                                const std::string& fontFile, int fontSize, const brisk::Rgba8& textColor,
                                const brisk::Rgba8& outlineColor, int outlineSize) {
    if (!ShiningS9Sprite::init(frame, size)) return false;
    LabelConfig::FontDescription font;
    font.fontFilePath = fontFile;
    font.fontSize = static_cast<float>(fontSize);
    return adoptLabel(SmartLabel::create(font, text, textColor, outlineColor, outlineSize));
}

void ItemButtonLightScale::onExit() {
    // The listener and any press are dropped before the plate's own exit work.
    exitButton(this);
    ShiningS9Sprite::onExit();
}

bool ItemButtonLightScale::checkTouchInArea(brisk::Touch* touch) {
    const brisk::Vec2 p = worldToNodeSpace(touch->location());
    // Only the content size counts here, edges included; the picture's original size sets no
    // further limit as it does in `ItemButtonLight`.
    return p.x >= 0.0f && p.y >= 0.0f && p.x <= contentSize().width && p.y <= contentSize().height;
}

void ItemButtonLightScale::viewLightMultiple(float multiple) {
    ShiningS9Sprite::viewLightMultiple(multiple);  // reaches the caption as a follower
    // `_label` stays null until `initWithLabel` has run, so a brightness change during the plate's
    // `init` has no caption to reach.
    if (_label != nullptr) _label->setLightMultiple(multiple);
}

// The plate is given twice the caption's speed, 6 against 3.
void ItemButtonLightScale::effectSelected() { shineWithLabel(*this, 6.0f, 3.0f); }
void ItemButtonLightScale::effecCancelSelected() { stopShiningWithLabel(*this); }
void ItemButtonLightScale::effectLocked() { greyWithLabel(*this, true); }
void ItemButtonLightScale::effectUnlocked() { greyWithLabel(*this, false); }

// `setLightMultiple` is not overridden in this class, so passing the value to the caption is left
// to the plate.
void ItemButtonLightScale::effectReleased() { setLightMultiple(1.0f); }
void ItemButtonLightScale::effectPressed() { setLightMultiple(getMaxLightMultiple()); }
