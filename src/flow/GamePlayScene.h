#pragma once

#include <string>
#include <vector>

#include "core/LiveInstance.h"
#include "engine/math/Vec2.h"
#include "engine/scene/Scene.h"
#include "world/ChestSceneLink.h"
#include "world/GamePlayEvents.h"
#include "world/GamePlayTimer.h"

class InfoLevel;
class LevelPlayData;
class ResourceLevel;
class SmartLabel;
class ItemButtonLight;
class GamePlayView;
class CameraRenderNode;
class BlurScreenMask;

namespace brisk {
class Touch;
class Event;
}  // namespace brisk

// The scene in which one level is played: the level world in a camera node, the HUD bars, the blur mask
// that stands under pages and blocks touches, and the page layer. Opened by replacing the running scene
// and then calling prepareGame; replays of the same level reuse the scene. Pages, the skin picker, the
// chest overlay and the chest view reach the live scene through `instance`. The scene hears its level's
// views: it hands itself (GamePlayEvents) to each gameplay view it makes and takes itself back when the
// view goes. GL thread only.
class GamePlayScene : public brisk::Scene, public GamePlayTimer, public GamePlayEvents, public ChestSceneLink {
public:
    class ItemUseButton;

    // The current or last play, read by the level-start and result page.
    struct GameResult {
        int progress = 0;
        int collected = 0;
        int total = 0;
        int reward0 = 0;  // balls granted by this play (first clear only)
        int reward1 = 0;  // shields
        int reward2 = 0;  // keys
        bool firstClear = false;
        bool played = false;

        void clear() {
            *this = GameResult();
            firstClear = true;
        }
    };

    static constexpr int kBlurPasses = 24;
    static constexpr int kPageZOrder = 3;

    static GamePlayScene* instance;
    static GameResult gameResult;
    static bool gotDoubleReward;
    static bool _replay_recording;

    // Builds the GL objects a new scene makes (the camera node's and the blur mask's programs and
    // textures, the HUD buttons' shine programs, the glyphs of the HUD's counters) over the frames
    // before it, while a fade runs.
    static void prepareAhead();
    static GamePlayScene* create();
    bool init() override;
    GamePlayScene();
    ~GamePlayScene() override;

    // Set-up and start.
    void prepareGame(InfoLevel* level, bool start);
    void reloadCurrentGame(bool start);
    void startGame();
    bool onTouchStartGame(brisk::Touch* touch, brisk::Event* event);
    brisk::Node* getPauseUI() const { return pauseUI; }
    LevelPlayData* getPlayingData() const { return playingData; }
    InfoLevel* getLevelInfo() const { return levelInfo; }
    ResourceLevel* getLevelResource() const { return levelResource; }
    GamePlayView* getPlayView() const { return playView; }

    // HUD.
    void updateProgress(int value);
    void updateCheckPoint(int value);
    void addCollection(int count);
    void updateCollection(int collectedCount, int total);
    void updateTimer(float seconds);
    void timerUpdateStep(float dt);
    int checkNextCheckPoint(SmartLabel* label);
    void showHeartUI();
    void updateSkinButton();

    // Pause, death, revive and exit.
    void pauseGame();
    void openSkinSwitch();
    void pauseGameChest() override;
    void resumeGame();
    void resumeGameChest() override;
    // The chest overlay goes into the page layer; marking the chest opened and resuming are its own work.
    bool openChestOverlay(int chestId, const brisk::Vec2& point) override;
    void useItemShield();
    void pauseGameDead();
    void pauseGameDeadDelay(float dt);
    void resumeGameRevive();
    void failGameView();
    void exitGameToMenu();
    void exitGameToMenuDelay(float dt);
    void cameraHideDelayStep(float dt);
    void pauseGameChestDelay(float dt);
    void updateReplayStateDelay(float dt);
    void delayViewScreenAds(float dt);

    // Goal.
    void finishGame(const brisk::Vec2& point);
    void ballCatchEffect();
    void finishGameView();
    void pushGameResult();

    // What the level's views report, and the shield requests passed on to the level's ball.
    void onUseShield() override;
    void onShieldActive() override;
    void onShieldHit(PhysicsLinkValue* monster) override;
    void onShieldEnd() override;
    bool onCheckShield() override;
    void onFinishGame(const brisk::Vec2& goal) override { finishGame(goal); }
    void onFinishView() override { finishGameView(); }
    void onPlayerDie() override { pauseGameDead(); }
    void onGoldEffect() override { ballCatchEffect(); }
    void onCheckPoint(int value) override { updateCheckPoint(value); }
    void onCollection(int count) override { addCollection(count); }
    void onProgress(int value) override { updateProgress(value); }

    // Play time as the timer labels show it: minutes ":" seconds "." and hundredths, each with two digits.
    static std::string timeText(int centiseconds, std::string* hundredths);

    int getProgress() const { return progress; }
    int getCheckPointProgress() const { return checkPointProgress; }
    int getReviveProgress() const { return reviveProgress; }
    int getCollected() const { return collected; }
    int getCollectTotal() const { return collectTotal; }
    float getStopTime() const { return stopTime; }
    brisk::Node* getTopBar() const { return topBar; }
    brisk::Node* getBottomBar() const { return bottomBar; }
    brisk::Node* getHeartNode() const { return heartNode; }
    CameraRenderNode* getCameraNode() const { return cameraNode; }
    BlurScreenMask* getBlurMask() const { return blurMask; }
    SmartLabel* getProgressLabel() const { return progressLabel; }
    SmartLabel* getTimerLabel() const { return timerLabel; }
    SmartLabel* getCentiLabel() const { return centiLabel; }
    SmartLabel* getCollectedLabel() const { return collectedLabel; }
    SmartLabel* getTotalLabel() const { return totalLabel; }
    ItemButtonLight* getSkinButton() const { return skinButton; }
    ItemButtonLight* getReplayButton() const { return replayButton; }
    const std::vector<ItemUseButton*>& getItemButtons() const { return itemButtons; }

private:
    LiveInstance<GamePlayScene> live_{instance, this};
    // The live scene is also the chests' link (ChestSceneLink::running).
    LiveInstance<ChestSceneLink> chestLink_{ChestSceneLink::live, this};
    void buildHud(float width);
    // Rasterizes the glyphs the HUD's counters show, in their styles, in a frame ahead.
    static void prepareHudGlyphs();
    // Removes the gameplay view (taking the scene back from it first), when there is one.
    void dropPlayView();
    void setTouchBlock(bool block);
    void pauseWithPage(brisk::Node* page);
    void stopWorldSteps(bool camera);
    void startWorldSteps(bool camera);
    void refreshItemButtons();
    void offerShieldAtStart();
    void showNewRecord(const brisk::Vec2& point, int centiseconds);
    void showUnreadableLevel();
    bool isUnclearedSkinLevel() const;
    int skinShown() const;
    static void logPlayEvent(LevelPlayData* record, const std::string& name, int progressValue);

    CameraRenderNode* cameraNode = nullptr;
    BlurScreenMask* blurMask = nullptr;
    brisk::Node* topBar = nullptr;
    brisk::Node* bottomBar = nullptr;
    brisk::Node* pauseUI = nullptr;
    brisk::Node* heartNode = nullptr;
    brisk::Node* timerHolder = nullptr;
    SmartLabel* collectedLabel = nullptr;
    SmartLabel* totalLabel = nullptr;
    SmartLabel* timerLabel = nullptr;
    SmartLabel* centiLabel = nullptr;
    SmartLabel* progressLabel = nullptr;
    ItemButtonLight* replayButton = nullptr;
    ItemButtonLight* skinButton = nullptr;
    std::vector<ItemUseButton*> itemButtons;
    InfoLevel* levelInfo = nullptr;
    ResourceLevel* levelResource = nullptr;
    LevelPlayData* playingData = nullptr;
    GamePlayView* playView = nullptr;
    float stopTime = 0.0f;
    int progress = 0;
    int checkPointProgress = 0;
    int reviveProgress = 0;
    std::vector<int> checkPoints;
    int collected = 0;
    int collectTotal = 0;
};
