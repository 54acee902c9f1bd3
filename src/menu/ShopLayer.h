#pragma once

#include <functional>
#include <vector>

#include "core/LiveInstance.h"
#include "engine/base/Counted.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Node.h"
#include "menu/SlidingBar.h"

namespace brisk {
class Event;
class Touch;
}  // namespace brisk
class InfoShop;
class SmartLabel;

// The item shop: a vertically scrolling list with one row per record of the shop table under a top bar
// with the player's shield count. Free rows give an item for a rewarded video (hearts and shields within
// a daily allowance); a rewarded video grants, saves and rebuilds the list.
class ShopLayer : public brisk::Node {
public:
    static constexpr float kSlideSeconds = 0.4f;
    static constexpr float kListTopGap = 80.0f;
    static constexpr float kInertiaDecay = 1.666666f;
    static constexpr float kInertiaEndSquared = 999.0f;

    static ShopLayer* instance;

    // One row of the list.
    class ItemView : public brisk::Node {
    public:
        static float _border_t;
        static float _border_b;
        static constexpr float kFreeRowHeight = 128.0f;

        static ItemView* create(InfoShop* record);
        virtual bool init(InfoShop* record);
        ~ItemView() override;

        // Places the row for the list's scroll; rows outside the visibility window are hidden.
        void manageGlobalY(float scroll);
        float rowHeight() const { return _height; }
        float restY() const { return _restY; }
        void setRestY(float y) { _restY = y; }
        InfoShop* record() const { return _record; }

    private:
        using brisk::Node::init;
        InfoShop* _record = nullptr;  // retained
        float _height = 0.0f;
        float _restY = 0.0f;
    };

    // The bar at the top with the shield count. Away above the screen it still claims its touches.
    class TopBar : public SlidingBar {
    public:
        static constexpr float kHiddenRise = 106.0f;
        static constexpr float kClaimDepth = -81.0f;

        static TopBar* create();
        bool init() override;
        void refreashNumbers();
        bool onTouchBegan(brisk::Touch* touch, brisk::Event* event) override;
        SmartLabel* countLabel() const { return _count; }

    private:
        SmartLabel* _count = nullptr;
    };

    static ShopLayer* create();
    ShopLayer();
    ~ShopLayer() override;
    bool init() override;
    void onExit() override;

    virtual bool onTouchBegan(brisk::Touch* touch, brisk::Event* event);
    virtual void onTouchMoved(brisk::Touch* touch, brisk::Event* event);
    virtual void onTouchEnded(brisk::Touch* touch, brisk::Event* event);

    // Slides the list out to the left and the bar up, then runs `done`.
    void layerOut(const std::function<void()>& done);
    void rebuildList();
    void moveUnitsY(float dy);
    void doFree(InfoShop* record);
    void listenFreeStep(float dt);
    void touchSpeedListenStep(float dt);
    void afterTouchStep(float dt);

    const std::vector<ItemView*>& rows() const { return _rows; }
    brisk::Node* listNode() const { return _listNode; }
    TopBar* topBar() const { return _topBar; }
    brisk::TouchListener* blocker() const { return _blocker.get(); }
    float scroll() const { return _scroll; }
    float maxScroll() const { return _maxScroll; }
    InfoShop* pendingRecord() const { return _pending; }

private:
    LiveInstance<ShopLayer> live_{instance, this};
    std::vector<ItemView*> _rows;  // owned by the list node
    brisk::Node* _listNode = nullptr;
    TopBar* _topBar = nullptr;
    brisk::Retained<brisk::TouchListener> _listListener;
    brisk::Retained<brisk::TouchListener> _blocker;
    brisk::Touch* _touch = nullptr;  // compared by identity only
    float _touchClock = 0.0f;
    float _lastMoveClock = 0.0f;
    float _speed = 0.0f;
    float _lastTouchY = 0.0f;
    float _scroll = 0.0f;
    float _maxScroll = 0.0f;
    InfoShop* _pending = nullptr;  // retained
};
