#pragma once

#include <string>

#include "core/LiveInstance.h"
#include "engine/math/Vec2.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "menu/SlidingBar.h"

namespace brisk {
class Event;
class ImageFrame;
class Sprite;
class Touch;
}  // namespace brisk
class AudioEffect;
class MenuPage;
class SmartLabel;

// The home scene: the water background (z 0), one current page (z 3), the tab bar (z 5) and, while it
// is open, the level detail page (z 7).
class GameMenuScene : public brisk::Scene {
public:
    static constexpr int kBackZ = 0;
    static constexpr int kPageZ = 3;
    static constexpr int kBarZ = 5;
    static constexpr int kDetailZ = 7;

    static GameMenuScene* instance;

    // One tab: a picture with a selected and a normal frame and a caption.
    class BottomButton : public brisk::Node {
    public:
        static constexpr float kHalfHitWidth = 42.0f;

        static BottomButton* create(const std::string& normalFrame, const std::string& selectedFrame,
                                    const std::string& textKey);
        virtual bool init(const std::string& normalFrame, const std::string& selectedFrame, const std::string& textKey);
        BottomButton();
        ~BottomButton() override;

        void setSelected(bool selected);
        bool isSelected() const { return _selected; }
        // `point` in the bar's space. False for the selected tab; true, with the press sound, when the
        // point's x lies within 42 points of the tab's.
        bool checkTouched(const brisk::Vec2& point);
        SmartLabel* label() const { return _label; }
        brisk::Sprite* picture() const { return _picture; }

    private:
        using brisk::Node::init;
        bool _selected = false;
        brisk::ImageFrame* _frames[2] = {nullptr, nullptr};  // normal, selected; retained
        brisk::Sprite* _picture = nullptr;
        SmartLabel* _label = nullptr;
        AudioEffect* _pressSound = nullptr;  // retained; may be null
    };

    // The tab bar at the bottom of the screen: store, level, option.
    class BottomBar : public SlidingBar {
    public:
        static constexpr float kHiddenY = -160.0f;
        static constexpr float kClaimHeight = 136.0f;
        enum Tab { kStore = 0, kLevel = 1, kOption = 2, kTabCount = 3 };

        static BottomBar* create();
        bool init() override;
        bool onTouchBegan(brisk::Touch* touch, brisk::Event* event) override;

        BottomButton* button(int tab) const { return _buttons[tab]; }

    private:
        void selectOnly(int tab);
        BottomButton* _buttons[kTabCount] = {nullptr, nullptr, nullptr};
    };

    static GameMenuScene* create();
    GameMenuScene();
    ~GameMenuScene() override;
    bool init() override;

    // Asks the current page to leave and adds `page` (may be null) at z 3.
    void exchangePage(MenuPage* page);
    void switchBottom(bool show);

    MenuPage* currentPage() const { return _currentPage; }
    BottomBar* bottomBar() const { return _bottomBar; }

private:
    LiveInstance<GameMenuScene> live_{instance, this};
    MenuPage* _currentPage = nullptr;  // owned by the scene tree
    BottomBar* _bottomBar = nullptr;
};
