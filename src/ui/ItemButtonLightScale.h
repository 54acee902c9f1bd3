#pragma once

#include <string>

#include "ui/ItemButton.h"
#include "ui/ShiningS9Sprite.h"

// The common menu button: a scale-9 plate of a given size with a centred caption label that follows
// the plate's brightness and grey. Children may be added to the plate.
class ItemButtonLightScale : public ItemButton, public ShiningS9Sprite {
public:
    // Each creator answers null when the plate or the label cannot be made.
    static ItemButtonLightScale* create(brisk::ImageFrame* frame, const brisk::Size& size, const std::string& styleName,
                                        const std::string& textTag);
    static ItemButtonLightScale* create(const std::string& frameName, const brisk::Size& size,
                                        const std::string& styleName, const std::string& textTag);
    static ItemButtonLightScale* createWithPicture(const std::string& fileName, const brisk::Size& size,
                                                   const std::string& styleName, const std::string& textTag);
    // `capInsets`: the centre rectangle, in points from the picture's top-left.
    static ItemButtonLightScale* create(brisk::ImageFrame* frame, const brisk::Size& size, const brisk::Rect& capInsets,
                                        const std::string& styleName, const std::string& textTag);
    static ItemButtonLightScale* create(const std::string& frameName, const brisk::Size& size,
                                        const brisk::Rect& capInsets, const std::string& styleName,
                                        const std::string& textTag);

    bool checkTouchInArea(brisk::Touch* touch) override;
    void effectSelected() override;
    void effecCancelSelected() override;
    void effectLocked() override;
    void effectUnlocked() override;
    void effectReleased() override;
    void effectPressed() override;

    void viewLightMultiple(float multiple) override;
    virtual bool init(brisk::ImageFrame* frame, const brisk::Size& size, const brisk::Rect& capInsets,
                      const std::string& styleName, const std::string& textTag);
    virtual bool init(brisk::ImageFrame* frame, const brisk::Size& size, const std::string& styleName,
                      const std::string& textTag);
    // A caption in a TrueType font of the given file and size with two colours and an outline width.
    virtual bool init(brisk::ImageFrame* frame, const brisk::Size& size, const std::string& text,
                      const std::string& fontFile, int fontSize, const brisk::Rgba8& textColor,
                      const brisk::Rgba8& outlineColor, int outlineSize);
    void onExit() override;

    ItemButtonLightScale() = default;

private:
    using ItemButton::init;
    using ShiningS9Sprite::init;
    // Centres the caption, makes it a child and a follower, then registers the button.
    bool adoptLabel(SmartLabel* label);
};
