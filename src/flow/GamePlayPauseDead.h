#pragma once

#include "engine/scene/Node.h"
#include "world/GamePlayTimer.h"

class ShiningS9Sprite;
class ShiningSprite;
class SmartLabel;

namespace brisk {
class TouchListener;
}

// The page after a death that no free revive covers: how far the next checkpoint was, the lives, three
// lives for a rewarded video, a revive at the last checkpoint for one life, and giving up.
class GamePlayPauseDead : public brisk::Node, public GamePlayTimer {
public:
    static constexpr int kCountdownStart = 6;

    static GamePlayPauseDead* create();
    bool init() override;
    void onExit() override;

    void showPause();
    void viewBottomRevive();
    void viewBottomPoor();
    void doRevive();
    void doRestart();
    void activeFreeHeart();
    void freeHeartListener(float dt);
    void countDownStep(float dt);
    void runResultView() {}

    brisk::TouchListener* getTouchBlocker() const { return touchBlocker; }
    ShiningS9Sprite* getBoard() const { return board; }
    brisk::Node* getBottom() const { return bottom; }
    SmartLabel* getLivesLabel() const { return livesLabel; }
    SmartLabel* getTipLabel() const { return tipLabel; }
    SmartLabel* getDistanceLabel() const { return distanceLabel; }
    int getCountdown() const { return countdown; }

private:
    void leave(bool revive);

    ShiningS9Sprite* board = nullptr;
    brisk::Node* bottom = nullptr;
    int countdown = kCountdownStart;
    SmartLabel* livesLabel = nullptr;
    ShiningSprite* heartPicture = nullptr;
    SmartLabel* tipLabel = nullptr;
    SmartLabel* distanceLabel = nullptr;
    brisk::TouchListener* touchBlocker = nullptr;
};
