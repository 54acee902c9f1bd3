/*
 * Runs a text box as a scene node. A touch that begins inside the box opens it when the finger
 * lifts, which registers a keyboard listener; each key press then goes through `onKey` to an edit,
 * a confirm or a close. Typed keys and composed text meet in `insertText`, so the mode filter
 * applies to both. There is no separate open flag: the box is open while its keyboard listener is
 * registered. `setText` bypasses both the filter and the report to the delegate.
 */
#include "engine/input/TextEntry.h"

#include <cctype>

#include "engine/base/KeepAlive.h"
#include "engine/input/Event.h"
#include "engine/input/InputRouter.h"
#include "engine/input/KeyboardListener.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchListener.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/scene/Stage.h"

namespace brisk {

namespace {

// Relies on the digits and the letters being declared in unbroken runs: Digit7 lies 7 after Digit0
// and gives '7'. Letters come out in lower case, and '\0' means that the key types nothing.
char characterOf(KeyCode key) {
    if (key >= KeyCode::Digit0 && key <= KeyCode::Digit9) {
        return static_cast<char>('0' + (static_cast<int>(key) - static_cast<int>(KeyCode::Digit0)));
    }
    if (key >= KeyCode::A && key <= KeyCode::Z) {
        return static_cast<char>('a' + (static_cast<int>(key) - static_cast<int>(KeyCode::A)));
    }
    if (key == KeyCode::Space) return ' ';
    return '\0';
}

}  // namespace

TextEntry* TextEntry::create(const Size& size, ImageFrame* background) {
    return createInitialised<TextEntry>(size, background);
}

bool TextEntry::init(const Size& size, ImageFrame* background) {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(size);
    if (background != nullptr) {
        background_ = NineSliceSprite::create(background);
        if (background_ == nullptr) return false;
        background_->setContentSize(size);
        background_->setPosition(size.width * 0.5f, size.height * 0.5f);
        // The negative z draws the background before the box itself.
        addChild(background_, -1);
    }
    TouchListener* touch = TouchListener::create();
    if (touch == nullptr) return false;
    // The point is tested in the box's own space, so the limits stay 0 to the content size
    // wherever the box stands; the edges count as inside.
    touch->onBegan = [this](Touch* t, Event*) {
        const Vec2 p = worldToNodeSpace(t->location());
        return isVisible() && p.x >= 0 && p.y >= 0 && p.x <= contentSize().width && p.y <= contentSize().height;
    };
    touch->onEnded = [this](Touch*, Event*) { open(); };
    touch->setSwallowTouches(true);
    touch_.reset(touch);
    Stage::shared().inputRouter().addListener(touch, this);
    return true;
}

TextEntry::~TextEntry() {
    // The keyboard listener has a fixed priority, so it does not go away with the node, and its
    // callback holds `this`. The delegate is not told here.
    if (keyboard_ && keyboard_->isRegistered()) Stage::shared().inputRouter().removeListener(keyboard_.get());
}

void TextEntry::setText(const std::string& text) { text_ = text; }

void TextEntry::setTouchEnabled(bool enabled) {
    if (touch_) touch_->setEnabled(enabled);
}

bool TextEntry::isOpen() const { return keyboard_ && keyboard_->isRegistered(); }

void TextEntry::open() {
    if (isOpen()) return;
    KeyboardListener* keyboard = KeyboardListener::create();
    if (keyboard == nullptr) return;
    keyboard->onPressed = [this](KeyCode key, Event* event) {
        onKey(key);
        event->stopPropagation();  // an open box keeps the keys to itself
    };
    keyboard_.reset(keyboard);
    Stage::shared().inputRouter().addListener(keyboard, kKeyboardPriority);
}

// The listener is dropped before the delegate is told, so `isOpen()` is already false in that
// call. When a key closes the box, the router's retained copy keeps the running listener alive.
void TextEntry::close() {
    if (!isOpen()) return;
    Stage::shared().inputRouter().removeListener(keyboard_.get());
    keyboard_.reset();
    if (delegate_ != nullptr) delegate_->textEntryEditingDidEnd(this);
}

// Judges one byte at a time, not the form of the whole text: "1-+2" passes as Numeric. The casts
// are needed because `std::isdigit` is undefined for negative values.
bool TextEntry::accepts(char c) const {
    switch (mode_) {
        case InputMode::Numeric: return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+';
        case InputMode::Decimal:
            return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
        case InputMode::SingleLine: return c != '\n' && c != '\r';
    }
    return false;
}

// Refused characters drop out singly and the rest is appended: "12a.5" adds "12.5" in Decimal and
// "125" in Numeric. One call makes at most one report.
void TextEntry::insertText(const std::string& typed) {
    std::string accepted;
    for (char c : typed) {
        if (accepts(c)) accepted.push_back(c);
    }
    if (accepted.empty()) return;
    text_ += accepted;
    changed();
}

void TextEntry::deleteBackward() {
    if (text_.empty()) return;
    // Whole UTF-8 characters: continuation bytes go with their lead byte.
    std::size_t end = text_.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;
    // For "a" followed by the two bytes C3 A9, `end` steps back from 2 to 1 and both bytes go,
    // leaving "a".
    text_.erase(end);
    changed();
}

void TextEntry::confirm() {
    const KeepAlive keep(this);  // the owner may remove the box when it hears the return
    if (delegate_ != nullptr) delegate_->textEntryReturn(this);
    // Does nothing if the delegate has already closed the box.
    close();
}

void TextEntry::changed() {
    if (delegate_ != nullptr) delegate_->textEntryTextChanged(this, text_);
}

void TextEntry::onKey(KeyCode key) {
    switch (key) {
        case KeyCode::Enter: confirm(); return;
        case KeyCode::Escape:
        case KeyCode::Back: close(); return;
        case KeyCode::Backspace: deleteBackward(); return;
        default: break;
    }
    const char c = characterOf(key);
    if (c != '\0') insertText(std::string(1, c));
}

void TextEntry::onExit() {
    // A fixed-priority listener would otherwise go on taking keys after the box has left the
    // scene.
    close();
    Node::onExit();
}

}  // namespace brisk
