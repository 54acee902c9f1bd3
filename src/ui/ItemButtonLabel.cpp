/*
 * Makes a text label its own touch button: the label is initialised first, then handed as the node
 * to `ItemButton::init`, and its content size is the touch box. Locking greys the text, a press
 * raises its light multiple to the maximum and a release sets it back to 1. Leaving the scene
 * detaches the button before the label does its own exit work.
 */
#include "ui/ItemButtonLabel.h"

#include "engine/base/Counted.h"
#include "engine/input/Touch.h"
#include "ui/TextController.h"

ItemButtonLabel* ItemButtonLabel::create(const LabelConfig& style, const std::string& textTag) {
    return brisk::createInitialised<ItemButtonLabel>(style, textTag);
}

ItemButtonLabel* ItemButtonLabel::create(const std::string& styleName, const std::string& textTag) {
    const LabelConfig style = TextController::getInstance()->getLabelConfig(styleName);
    return create(style, textTag);
}

bool ItemButtonLabel::init(const LabelConfig& style, const std::string& textTag) {
    // A label that fails here never gets a touch listener.
    if (!SmartLabel::init(style, textTag)) return false;
    return ItemButton::init(this);
}

void ItemButtonLabel::onExit() {
    exitButton(this);
    SmartLabel::onExit();
}

bool ItemButtonLabel::checkTouchInArea(brisk::Touch* touch) {
    // The box follows the label's current text.
    const brisk::Vec2 p = worldToNodeSpace(touch->location());
    return p.x >= 0.0f && p.y >= 0.0f && p.x <= contentSize().width && p.y <= contentSize().height;
}

void ItemButtonLabel::effectSelected() { startShining(3.0f); }
void ItemButtonLabel::effecCancelSelected() { stopShining(); }
void ItemButtonLabel::effectLocked() { setGrey(true); }
void ItemButtonLabel::effectUnlocked() { setGrey(false); }
void ItemButtonLabel::effectReleased() { setLightMultiple(1.0f); }
void ItemButtonLabel::effectPressed() { setLightMultiple(getMaxLightMultiple()); }
