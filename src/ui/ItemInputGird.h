#pragma once

#include <functional>
#include <string>

#include "core/MyLuaHandler.h"
#include "engine/input/TextEntry.h"
#include "ui/ItemControl.h"
#include "ui/ShiningS9Sprite.h"

class ItemButtonLightScale;
class SmartLabel;

// A text input field: a framed area showing the entered text (for a password one "-" per byte) on a
// display button, a hint while nothing is entered, and the system's text input when the button is
// released. Reports every change and the completion through two callbacks (empty ones are skipped).
class ItemInputGird : public ShiningS9Sprite, public ItemControl, public brisk::TextEntryDelegate {
public:
    using TextCallback = std::function<void(const std::string&)>;
    static constexpr float kHintShineSpeed = 3.0f;

    static ItemInputGird* create(const brisk::Size& size, brisk::ImageFrame* back, brisk::ImageFrame* button,
                                 const std::string& buttonStyle, const std::string& hintStyle,
                                 const std::string& hintTag, int inset);
    static ItemInputGird* create(const brisk::Size& size, const std::string& backFrameName,
                                 const std::string& buttonFrameName, const std::string& buttonStyle,
                                 const std::string& hintStyle, const std::string& hintTag, int inset);
    static ItemInputGird* createWithPicture(const brisk::Size& size, const std::string& backImage,
                                            const std::string& buttonImage, const std::string& buttonStyle,
                                            const std::string& hintStyle, const std::string& hintTag, int inset);
    ~ItemInputGird() override = default;

    using ShiningS9Sprite::init;
    virtual bool init(const brisk::Size& size, brisk::ImageFrame* back, brisk::ImageFrame* button,
                      const std::string& buttonStyle, const std::string& hintStyle, const std::string& hintTag,
                      int inset);

    void setOnInputComplete(const TextCallback& callback) { _onInputComplete = callback; }
    void setOnInputChanged(const TextCallback& callback) { _onInputChanged = callback; }
    void setTypeInt();
    void setTypeFloat();
    void setTypePassword();
    void setTypeNoamal();
    const std::string& getText() const;
    void setString(const std::string& text);
    // The text of a tag from the text controller.
    void setText(const std::string& tag);
    void inputNumber(int n);
    // Six significant digits, the exponent form below 1e-4 and from 1e6 on.
    void inputNumberF(float x);
    void completeInput();

    void textEntryEditingDidEnd(brisk::TextEntry* entry) override;
    void textEntryTextChanged(brisk::TextEntry* entry, const std::string& text) override;
    void textEntryReturn(brisk::TextEntry* entry) override;

    brisk::TextEntry* getEditBox() const { return _editBox; }
    SmartLabel* getHintLabel() const { return _hintLabel; }
    ItemButtonLightScale* getDisplayButton() const { return _displayButton; }
    bool isMasked() const { return _mask; }

    ItemInputGird() = default;

private:
    void refreshDisplay(const std::string& text);
    void reportChanged(const std::string& text);

    bool _mask = false;
    brisk::TextEntry* _editBox = nullptr;
    SmartLabel* _hintLabel = nullptr;
    ItemButtonLightScale* _displayButton = nullptr;
    TextCallback _onInputComplete = [](const std::string&) {};
    TextCallback _onInputChanged = [](const std::string&) {};
    MyLuaHandler _luaComplete;
    MyLuaHandler _luaChanged;
};
