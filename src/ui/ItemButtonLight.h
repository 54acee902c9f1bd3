#pragma once

#include <string>

#include "ui/ItemButton.h"
#include "ui/ShiningSprite.h"

// A picture that answers touches and brightens while pressed, optionally with a centred label that
// follows its brightness, grey and shine.
class ItemButtonLight : public ItemButton, public ShiningSprite {
public:
    static ItemButtonLight* create(brisk::ImageFrame* frame);
    static ItemButtonLight* create(const std::string& frameName);
    // Null when the picture cannot be loaded.
    static ItemButtonLight* createWithPicture(const std::string& fileName);
    // Null also when the label cannot be made.
    static ItemButtonLight* create(const std::string& frameName, const std::string& styleName,
                                   const std::string& textTag);

    bool checkTouchInArea(brisk::Touch* touch) override;
    void effectSelected() override;
    void effecCancelSelected() override;
    void effectLocked() override;
    void effectUnlocked() override;
    void effectReleased() override;
    void effectPressed() override;

    void viewLightMultiple(float multiple) override;
    void setLightMultiple(float multiple) override;
    bool init(brisk::ImageFrame* frame) override;
    virtual bool init(brisk::ImageFrame* frame, const std::string& styleName, const std::string& textTag);
    void onExit() override;

    ItemButtonLight() = default;

private:
    using ItemButton::init;
    using ShiningSprite::init;
};
