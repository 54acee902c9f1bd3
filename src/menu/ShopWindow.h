#pragma once

#include "engine/base/Counted.h"
#include "engine/input/TouchListener.h"
#include "menu/ShopLayer.h"

namespace brisk {
class ColorLayer;
}
class ItemButtonLabel;

// The item shop as a window over any scene: a darkened backdrop and a bottom bar with a close button.
class ShopWindow : public ShopLayer {
public:
    static constexpr std::uint8_t kBackdropOpacity = 191;

    // The window's own closing bar.
    class BottomBar : public brisk::Node {
    public:
        static constexpr float kHiddenY = -160.0f;
        static constexpr float kClaimHeight = 136.0f;

        static BottomBar* create();
        bool init() override;
        void onExit() override;
        void showUp();
        void hideDown();
        virtual bool onTouchBegan(brisk::Touch* touch, brisk::Event* event);
        ItemButtonLabel* closeButton() const { return _close; }
        brisk::TouchListener* listener() const { return _listener.get(); }

    private:
        brisk::Retained<brisk::TouchListener> _listener;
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
