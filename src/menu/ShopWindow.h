#pragma once

#include "menu/ShopLayer.h"
#include "menu/SlidingBar.h"

namespace brisk {
class ColorLayer;
}
class ItemButtonLabel;

// The item shop as a window over any scene: a darkened backdrop and a bottom bar with a close button.
class ShopWindow : public ShopLayer {
public:
    static constexpr std::uint8_t kBackdropOpacity = 191;

    // The window's own closing bar.
    class BottomBar : public SlidingBar {
    public:
        static constexpr float kHiddenY = -160.0f;
        static constexpr float kClaimHeight = 136.0f;

        static BottomBar* create();
        bool init() override;
        bool onTouchBegan(brisk::Touch* touch, brisk::Event* event) override;
        ItemButtonLabel* closeButton() const { return _close; }

    private:
        ItemButtonLabel* _close = nullptr;
    };

    static ShopWindow* create();
    bool init() override;
    ~ShopWindow() override;
    void closeWindow();

    BottomBar* bottomBar() const { return _bottomBar; }
    brisk::ColorLayer* backdrop() const { return _backdrop; }

private:
    brisk::ColorLayer* _backdrop = nullptr;
    BottomBar* _bottomBar = nullptr;
};
