#pragma once

#include "engine/math/Rect.h"
#include "ui/ItemGameStick.h"

namespace brisk {
class Sprite;
}

// The game stick that jumps under the finger wherever a touch starts inside an area of the screen (view
// coordinates: origin top left, y down), drags its base along past the radius, dims while held and goes
// back to its rest position on release. It can show an animated hand that teaches the gesture.
class ItemGameStickMoveable : public ItemGameStick {
public:
    static constexpr std::uint8_t kHeldOpacity = 95;
    static constexpr float kHeldLight = 1.6f;
    static constexpr const char* kHandFrame = "guide_shou.png";

    static ItemGameStickMoveable* create(const brisk::Rect& area, brisk::ImageFrame* base, brisk::ImageFrame* knob,
                                         float radius);
    static ItemGameStickMoveable* create(const brisk::Rect& area, const std::string& base, const std::string& knob,
                                         float radius);
    static ItemGameStickMoveable* createWithPicture(const brisk::Rect& area, const std::string& baseFile,
                                                    const std::string& knobFile, float radius);
    ~ItemGameStickMoveable() override = default;

    virtual bool init(const brisk::Rect& area, brisk::ImageFrame* base, brisk::ImageFrame* knob, float radius);
    void onExit() override;
    bool onTouchBegan(brisk::Touch* touch, brisk::Event* event) override;
    void onTouchMoved(brisk::Touch* touch, brisk::Event* event) override;
    void onTouchEnded(brisk::Touch* touch, brisk::Event* event) override;

    // Shows the hand; x > 0 sweeps it right, otherwise it fades where it is.
    void stick_HandGuide(float x);
    bool isHandGuideShowing() const { return _handGuide; }

    ItemGameStickMoveable() = default;

private:
    brisk::Rect _touchArea;
    bool _handGuide = false;
    brisk::Sprite* _handSprite = nullptr;
};
