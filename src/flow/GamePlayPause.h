#pragma once

#include <functional>

#include "engine/scene/Node.h"
#include "world/GamePlayTimer.h"

namespace brisk {
class TouchListener;
}

// The pause page of the gameplay scene: continue, leave for the menu, and one free shield for a
// rewarded video. The start-of-level shield offer derives from it for its slide-out and continue.
class GamePlayPause : public brisk::Node, public GamePlayTimer {
public:
    static GamePlayPause* create();
    bool init() override;
    void onExit() override;

    virtual void showPause();
    void viewBottom();

    void activeFreeShield();
    void freeShieldListener(float dt);
    void activeFreeHeart();
    void freeHeartListener(float dt);
    void activeFreeKey();
    void freeKeyListener(float dt);

    void doContinue();
    void doExit();

    brisk::TouchListener* getTouchBlocker() const { return touchBlocker; }
    brisk::Node* getBoard() const { return board; }
    brisk::Node* getBottom() const { return bottom; }

protected:
    // Slides the board in from the left with the page's turn; the blocker is released at its end.
    void buildBoard();
    void flyReward(const char* picture, float height, float scale = 1.0f);

    std::function<void()> continueAction = [] {};
    brisk::Node* board = nullptr;
    brisk::Node* bottom = nullptr;
    brisk::TouchListener* touchBlocker = nullptr;
};
