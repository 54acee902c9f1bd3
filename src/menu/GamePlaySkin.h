#pragma once

#include <vector>

#include "engine/scene/Node.h"
#include "world/GamePlayTimer.h"

namespace brisk {
class TouchListener;
}
class InfoBallSkin;
class ItemScrollSwitcher;
class ItemScrollUnit;
class ShiningS9Sprite;
class SmartLabel;

// The page on which the player picks the ball's skin during a level: a carousel of every skin, starting
// at the one in use, and under it what can be done with the focused skin (nothing, choose it, or how it
// is unlocked). Choosing applies the skin to the running ball and resumes play.
class GamePlaySkin : public brisk::Node, public GamePlayTimer {
public:
    static constexpr const char* kVideoStep = "watchSkinVideoListener";

    static int _last_selected_skin;

    static GamePlaySkin* create();
    GamePlaySkin();
    bool init() override;
    void onExit() override;

    void showSkin();
    void onSelectedSkin(int index);
    void watchSkinVideo(InfoBallSkin* skin);
    void doExit();

    brisk::TouchListener* getTouchBlocker() const { return _touchBlocker; }
    ShiningS9Sprite* board() const { return _board; }
    brisk::Node* bottom() const { return _bottom; }
    ItemScrollSwitcher* carousel() const { return _carousel; }
    SmartLabel* title() const { return _title; }
    InfoBallSkin* videoSkin() const { return _videoSkin; }
    static ItemScrollUnit* selectedCell();

private:
    void chooseSkin(InfoBallSkin* skin, brisk::Node* button);

    ShiningS9Sprite* _board = nullptr;
    brisk::Node* _bottom = nullptr;
    brisk::TouchListener* _touchBlocker = nullptr;  // held by the input router
    InfoBallSkin* _videoSkin = nullptr;              // not owned
    ItemScrollSwitcher* _carousel = nullptr;
    SmartLabel* _title = nullptr;
};
