#pragma once

#include <string>

#include "engine/base/Counted.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Size.h"
#include "engine/scene/Node.h"

namespace brisk {

class ImageFrame;
class KeyboardListener;
class NineSliceSprite;
class TextEntry;
class TouchListener;

// What a text entry tells its owner.
class TextEntryDelegate {
public:
    virtual ~TextEntryDelegate() = default;
    virtual void textEntryEditingDidEnd(TextEntry* entry) {}
    virtual void textEntryTextChanged(TextEntry* entry, const std::string& text) {}
    virtual void textEntryReturn(TextEntry* entry) {}
};

// A small text input box: a scale-9 background and a text that the system's text input edits. While it
// is open it takes the keyboard at a fixed priority (on the desktop: letters, digits, space, backspace;
// enter confirms, escape ends) and composed text through `insertText` (what a phone's keyboard sends).
// A tap opens it unless touches are turned off. GL thread only.
class TextEntry : public Node {
public:
    enum class InputFlag { Sensitive, Password };
    enum class InputMode { SingleLine, Numeric, Decimal };
    static constexpr int kKeyboardPriority = -1000;

    static TextEntry* create(const Size& size, ImageFrame* background);
    bool init(const Size& size, ImageFrame* background);
    ~TextEntry() override;

    void setText(const std::string& text);
    const std::string& text() const { return text_; }
    void setInputFlag(InputFlag flag) { flag_ = flag; }
    InputFlag inputFlag() const { return flag_; }
    void setInputMode(InputMode mode) { mode_ = mode; }
    InputMode inputMode() const { return mode_; }
    // Not owned.
    void setDelegate(TextEntryDelegate* delegate) { delegate_ = delegate; }
    void setTouchEnabled(bool enabled);

    // Opens the input (as a tap would); the keyboard goes to this box until it ends.
    void open();
    bool isOpen() const;
    // Ends the input (editing did end).
    void close();
    // Text from the system's keyboard, filtered by the input mode; each accepted change is reported.
    void insertText(const std::string& typed);
    void deleteBackward();
    // The user confirms: return, then the input ends.
    void confirm();

    NineSliceSprite* background() const { return background_; }
    void onExit() override;

    TextEntry() = default;

private:
    void onKey(KeyCode key);
    bool accepts(char c) const;
    void changed();

    std::string text_;
    InputFlag flag_ = InputFlag::Sensitive;
    InputMode mode_ = InputMode::SingleLine;
    TextEntryDelegate* delegate_ = nullptr;
    NineSliceSprite* background_ = nullptr;
    Retained<KeyboardListener> keyboard_;
    Retained<TouchListener> touch_;
};

}  // namespace brisk
