/*
 * Builds a text field from a visible button and a hidden system text entry. The entry holds the
 * real text, while the button shows it, masked if needed, and opens the entry when released. Typed
 * text arrives through the delegate methods and text set by code through setString; both paths
 * refresh the display and report the change. Apart from the creators, the methods rely on a
 * successful init, because they use the child pointers unchecked.
 */
#include "ui/ItemInputGird.h"

#include <sstream>

#include "engine/base/KeepAlive.h"
#include "engine/render/RectClipNode.h"
#include "ui/ItemButtonLightScale.h"
#include "ui/KitEngine.h"
#include "ui/SmartLabel.h"
#include "ui/TextController.h"

ItemInputGird* ItemInputGird::create(const brisk::Size& size, brisk::ImageFrame* back, brisk::ImageFrame* button,
                                     const std::string& buttonStyle, const std::string& hintStyle,
                                     const std::string& hintTag, int inset) {
    return brisk::createInitialised<ItemInputGird>(size, back, button, buttonStyle, hintStyle, hintTag, inset);
}

ItemInputGird* ItemInputGird::create(const brisk::Size& size, const std::string& backFrameName,
                                     const std::string& buttonFrameName, const std::string& buttonStyle,
                                     const std::string& hintStyle, const std::string& hintTag, int inset) {
    return create(size, kit::frameByName(backFrameName), kit::frameByName(buttonFrameName), buttonStyle, hintStyle,
                  hintTag, inset);
}

ItemInputGird* ItemInputGird::createWithPicture(const brisk::Size& size, const std::string& backImage,
                                                const std::string& buttonImage, const std::string& buttonStyle,
                                                const std::string& hintStyle, const std::string& hintTag, int inset) {
    return create(size, kit::frameOfPicture(backImage), kit::frameOfPicture(buttonImage), buttonStyle, hintStyle,
                  hintTag, inset);
}

bool ItemInputGird::init(const brisk::Size& size, brisk::ImageFrame* back, brisk::ImageFrame* button,
                         const std::string& buttonStyle, const std::string& hintStyle, const std::string& hintTag,
                         int inset) {
    if (!ShiningS9Sprite::init(back, size)) return false;
    const float w = size.width;
    const float h = size.height;
    // The inset is the total for both sides: a width of 200 with an inset of 10 leaves 190, a
    // margin of 5 on each side.
    const float innerW = w - static_cast<float>(inset);
    const float innerH = h - static_cast<float>(inset);
    const brisk::Vec2 centre(w * 0.5f, h * 0.5f);

    // The rectangle is centred on the clip node's own origin, so the button and hint, added
    // without a position, sit around the middle of the field. An inner size of 190 by 50 gives a
    // rectangle starting at (-95, -25).
    brisk::Node* clip = brisk::RectClipNode::create(brisk::Rect(-innerW * 0.5f, -innerH * 0.5f, innerW, innerH));
    if (clip == nullptr) return false;
    clip->setPosition(centre);
    addChild(clip, -1);

    _displayButton = ItemButtonLightScale::create(button, brisk::Size(innerW, innerH), buttonStyle, "");
    if (_displayButton == nullptr) return false;
    clip->addChild(_displayButton);

    _hintLabel = SmartLabel::create(hintStyle, hintTag);
    if (_hintLabel == nullptr) return false;
    clip->addChild(_hintLabel);
    _hintLabel->startShining(kHintShineSpeed);

    _editBox = brisk::TextEntry::create(size, back);
    if (_editBox == nullptr) return false;
    _editBox->setPosition(centre);
    addChild(_editBox);
    _editBox->setInputFlag(brisk::TextEntry::InputFlag::Sensitive);
    // The entry takes no touches and is not drawn; the display button stands in for it and opens
    // it.
    _editBox->setTouchEnabled(false);
    _editBox->setVisible(false);
    _editBox->setDelegate(this);

    _displayButton->setReleasedCallback([this] { _editBox->open(); });
    // Shows the hint at the start without reporting a change.
    refreshDisplay("");
    return true;
}

void ItemInputGird::setTypeInt() {
    _mask = false;
    _editBox->setInputMode(brisk::TextEntry::InputMode::Numeric);
    _editBox->setInputFlag(brisk::TextEntry::InputFlag::Sensitive);
}

void ItemInputGird::setTypeFloat() {
    _mask = false;
    _editBox->setInputMode(brisk::TextEntry::InputMode::Decimal);
    _editBox->setInputFlag(brisk::TextEntry::InputFlag::Sensitive);
}

// The mask is read by refreshDisplay, so it applies from the next text change; switching the type
// does not redraw by itself.
void ItemInputGird::setTypePassword() {
    _mask = true;
    _editBox->setInputMode(brisk::TextEntry::InputMode::SingleLine);
    _editBox->setInputFlag(brisk::TextEntry::InputFlag::Password);
}

void ItemInputGird::setTypeNoamal() {
    _mask = false;
    _editBox->setInputMode(brisk::TextEntry::InputMode::SingleLine);
    _editBox->setInputFlag(brisk::TextEntry::InputFlag::Sensitive);
}

// Gives the real text even when the display is masked. The reference belongs to the entry, so copy
// it if it must outlive the field.
const std::string& ItemInputGird::getText() const { return _editBox->text(); }

// Stores and shows the text before reporting it, so the callback finds the field already up to
// date. Text set by code is reported just like typed text.
void ItemInputGird::setString(const std::string& text) {
    const brisk::KeepAlive keep(this);
    _editBox->setText(text);
    refreshDisplay(text);
    reportChanged(text);
}

void ItemInputGird::setText(const std::string& tag) {
    TextController* texts = TextController::getInstance();
    // Without a text controller the field is emptied, which brings the hint back and reports an
    // empty string.
    setString(texts ? texts->getTextByTag(tag) : std::string());
}

void ItemInputGird::inputNumber(int n) { setString(std::to_string(n)); }

void ItemInputGird::inputNumberF(float x) {
    std::ostringstream stream;
    // Default stream formatting rounds away the noise of the float: 0.1f gives "0.1", and 1234567
    // gives "1.23457e+06". The decimal separator follows the global C++ locale.
    stream << static_cast<double>(x);
    setString(stream.str());
}

void ItemInputGird::completeInput() {
    if (_onInputComplete) _onInputComplete(_editBox->text());
}

// Closing the input does not count as completion; that is reported only by textEntryReturn and
// completeInput.
void ItemInputGird::textEntryEditingDidEnd(brisk::TextEntry*) {}

void ItemInputGird::textEntryTextChanged(brisk::TextEntry*, const std::string& text) {
    // The callback runs before the refresh, so the field must stay alive for refreshDisplay even
    // if the callback removes it.
    const brisk::KeepAlive keep(this);
    reportChanged(text);
    refreshDisplay(text);
}

void ItemInputGird::textEntryReturn(brisk::TextEntry* entry) {
    const brisk::KeepAlive keep(this);
    if (_onInputComplete) _onInputComplete(entry->text());
}

void ItemInputGird::refreshDisplay(const std::string& text) {
    // Counts bytes, not characters: "abc" shows three dashes, and a two-byte UTF-8 letter shows
    // two.
    _displayButton->setString(_mask ? std::string(text.size(), '-') : text);
    _hintLabel->setVisible(text.empty());
}

void ItemInputGird::reportChanged(const std::string& text) {
    // Calling an empty std::function would throw, so a cleared callback is skipped.
    if (_onInputChanged) _onInputChanged(text);
}
