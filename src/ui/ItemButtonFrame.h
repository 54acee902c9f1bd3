#pragma once

#include <string>

#include "ui/ItemButton.h"
#include "ui/ShiningSprite.h"

// A picture that swaps its frame for the pressed and locked looks, optionally with a centred label.
// Without a locked frame the pressed one stands in. The frames are held until the node leaves the
// running scene; after that the looks no longer change.
class ItemButtonFrame : public ItemButton, public ShiningSprite {
public:
    static ItemButtonFrame* create(brisk::ImageFrame* normal, brisk::ImageFrame* pressed, brisk::ImageFrame* locked);
    // An empty locked name gives no locked frame.
    static ItemButtonFrame* create(const std::string& normal, const std::string& pressed, const std::string& locked);
    static ItemButtonFrame* create(const std::string& normal, const std::string& pressed, const std::string& locked,
                                   const std::string& styleName, const std::string& textTag);
    static ItemButtonFrame* create(const std::string& normal, const std::string& pressed, const std::string& styleName,
                                   const std::string& textTag);
    // Null when the normal or pressed picture cannot be loaded; an empty or unloadable locked path
    // gives no locked frame.
    static ItemButtonFrame* createWithPicture(const std::string& normal, const std::string& pressed,
                                              const std::string& locked, const std::string& styleName,
                                              const std::string& textTag);
    static ItemButtonFrame* createWithPicture(const std::string& normal, const std::string& pressed,
                                              const std::string& styleName, const std::string& textTag);

    ~ItemButtonFrame() override;

    bool checkTouchInArea(brisk::Touch* touch) override;
    void effectLocked() override;
    void effectUnlocked() override;
    void effectReleased() override;
    void effectPressed() override;

    virtual bool init(brisk::ImageFrame* normal, brisk::ImageFrame* pressed, brisk::ImageFrame* locked);
    virtual bool init(brisk::ImageFrame* normal, brisk::ImageFrame* pressed, brisk::ImageFrame* locked,
                      const std::string& styleName, const std::string& textTag);
    void onExit() override;

    ItemButtonFrame() = default;

private:
    using ItemButton::init;
    using ShiningSprite::init;
    bool initFrames(brisk::ImageFrame* normal, brisk::ImageFrame* pressed, brisk::ImageFrame* locked);
    void show(brisk::ImageFrame* frame);
    void dropFrames();

    brisk::ImageFrame* _normalFrame = nullptr;
    brisk::ImageFrame* _pressedFrame = nullptr;
    brisk::ImageFrame* _lockedFrame = nullptr;
};
