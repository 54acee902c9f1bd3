/*
 * Declares the page that stands between plays, from its entry swing to the start, restart or exit
 * that closes it. init builds a frame with two holders and fills them with one top and one bottom
 * view; changing a view empties its holder and builds it again. Video awards change the stored
 * counts first and then redraw the bottom view. The same touchBlocker serves the entry, the start,
 * the exit and the video offers.
 */
#pragma once

#include "engine/scene/Node.h"
#include "world/GamePlayTimer.h"

class ItemButtonLightScale;
class ItemProgressBar;
class ItemProgressCircle;
class ShiningSprite;
class SmartLabel;

namespace brisk {
class ColorLayer;
class RenderCanvas;
class TouchListener;
}  // namespace brisk

// The level-start and result page: the level's status (or the ball-recovery clock) on top, and below
// the start, clear, failed or poor view with their buttons and rewarded-video offers. Pushed into the
// gameplay scene's page layer before play when the player has no balls, after a failure and after the
// goal; it reads GamePlayScene::gameResult.
class GamePlayResult : public brisk::Node, public GamePlayTimer {
public:
    using BottomView = void (GamePlayResult::*)();

    // prepareStart draws into it and doStart shows its texture, so its content must stay untouched
    // between the two.
    static brisk::RenderCanvas* _catch_self_render;

    static GamePlayResult* create();
    GamePlayResult();
    ~GamePlayResult() override;
    void onExit() override;
    bool init() override;

    void showResult();
    void updateItems();
    void viewTopGameStatus();
    void viewTopBallTimer();
    // Reads the remaining time afresh and ignores dt, so late or skipped steps can't make the
    // clock drift.
    void ballTimerStep(float dt);
    void ballTimerFinish();
    void runResultView();
    void viewBottomStart();
    void prepareStart();
    void doStart(float dt);

    void viewBottomClear();
    void viewBottomFailed();
    void viewBottomPoor();
    void viewBottomFirst();
    void doRestart();
    void doExit();
    void doContinue();
    void activeFreeShield();
    void freeShieldListener(float dt);
    void activeFreeKey();
    void freeKeyListener(float dt);
    void doUnlockTemporary();
    void unlockTemporaryListener(float dt);
    void activeFreeHeart();
    void freeHeartListener(float dt);
    void poorAddBall();
    void poorAddBallListenter(float dt);
    void activeDoubleAward();
    void doubleAwardListener(float dt);

    brisk::TouchListener* getTouchBlocker() const { return touchBlocker; }
    BottomView getBottomView() const { return bottomView; }
    brisk::Node* getFrameNode() const { return frameNode; }
    brisk::Node* getBottomHolder() const { return bottomHolder; }
    brisk::Node* getTopHolder() const { return topHolder; }
    brisk::ColorLayer* getDimLayer() const { return dimLayer; }
    SmartLabel* getShieldLabel() const { return shieldLabel; }
    SmartLabel* getPercentLabel() const { return percentLabel; }
    SmartLabel* getCollectionLabel() const { return collectionLabel; }
    SmartLabel* getClockLabel() const { return clockLabel; }
    ShiningSprite* getClockPointer() const { return clockPointer; }
    ItemProgressBar* getProgressBar() const { return progressBar; }
    ItemProgressCircle* getClockCircle() const { return clockCircle; }

private:
    ItemButtonLightScale* addMainButton(const char* picture, const char* style, const char* textKey, float y);
    void addContinueButton(float y);
    void addReplayButton(float y);
    void addUnlockButton(float y);
    void addFreeShieldButton(float y);
    void addFreeKeyButton(float y);
    void flyReward(const char* picture, float height, bool showShields);
    // Shared exit: true reloads the current level, false goes to the menu.
    void leave(bool restart);
    bool isSkinLevel() const;

    brisk::ColorLayer* dimLayer = nullptr;
    brisk::Node* frameNode = nullptr;
    brisk::Node* bottomHolder = nullptr;
    brisk::Node* topHolder = nullptr;
    brisk::TouchListener* touchBlocker = nullptr;
    // May be null, in which case updateItems does nothing.
    SmartLabel* shieldLabel = nullptr;
    // Null while the clock is on top, as is collectionLabel.
    ItemProgressBar* progressBar = nullptr;
    // This and the next two are null while the status is on top.
    ItemProgressCircle* clockCircle = nullptr;
    SmartLabel* clockLabel = nullptr;
    ShiningSprite* clockPointer = nullptr;
    SmartLabel* percentLabel = nullptr;
    SmartLabel* collectionLabel = nullptr;
    // The bottom view built last, called again after an award. A view that hands over to
    // viewBottomFailed leaves it to that one to record itself.
    BottomView bottomView = nullptr;
};
