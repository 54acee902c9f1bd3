// The gameplay scene after play has started: pauses, death and the lives rule, revive, failure and the
// way back to the home scene.
#include <algorithm>

#include "core/AudioMusic.h"
#include "data/InfoLevel.h"
#include "data/LevelData.h"
#include "data/LevelPlayData.h"
#include "data/UserPropertyData.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Tween.h"
#include "engine/render/FrameCatalog.h"
#include "engine/scene/Stage.h"
#include "flow/GamePlayPause.h"
#include "flow/GamePlayPauseDead.h"
#include "flow/GamePlayResult.h"
#include "flow/GamePlayScene.h"
#include "flow/MenuOpener.h"
#include "platform/SdkScreenRecorder.h"
#include "platform/SdkStatistics.h"
#include "platform/SystemManager.h"
#include "ui/TextController.h"
#include "ui/ItemButtonLight.h"
#include "world/BlurScreenMask.h"
#include "world/CameraRenderNode.h"
#include "world/GamePlayCache.h"
#include "world/GamePlayView.h"

using namespace brisk;

namespace {
constexpr float kBarSlide = 0.4f;
// Longer than kBarSlide, so the bottom bar has finished leaving before pauseGameDeadDelay decides
// what follows.
constexpr float kDeathWait = 2.4f;
constexpr float kExitWait = 0.8f;
constexpr float kMaskFade = 0.24f;
constexpr float kReplayShine = 3.0f;
}  // namespace

void GamePlayScene::logPlayEvent(LevelPlayData* record, const std::string& name, int progressValue) {
    if (record != nullptr) record->logEvent(name, {{"progress", std::to_string(progressValue)}});
}

// Stops sound and world, blurs the world once and puts the page on an emptied layer; resumeGame is
// the counterpart. A null page still pauses, with nothing on the layer.
void GamePlayScene::pauseWithPage(Node* page) {
    AudioMusic::pauseAllMusic();
    stopWorldSteps(true);
    blurMask->setVisible(true);
    blurMask->blurTargetOnce(cameraNode, kBlurPasses);
    setTouchBlock(true);
    pauseUI->removeAllChildren(true);
    if (page != nullptr) pauseUI->addChild(page, kPageZOrder);
    // The world is hidden by a later step instead of here, so that it is still visible when the
    // mask takes its picture.
    schedule(&GamePlayScene::cameraHideDelayStep);
}

void GamePlayScene::pauseGame() { pauseWithPage(GamePlayPause::create()); }

// The picker is made before anything stops: when there is none, play simply goes on.
void GamePlayScene::openSkinSwitch() {
    if (Node* picker = MenuOpener::menus().createSkinPicker()) pauseWithPage(picker);
}

// Runs once per pause, since it takes itself off the schedule.
void GamePlayScene::cameraHideDelayStep(float) {
    cameraNode->setVisible(false);
    unschedule(&GamePlayScene::cameraHideDelayStep);
}

// Unlike pauseWithPage, this hides the world at once and adds neither blur nor page.
void GamePlayScene::pauseGameChest() {
    AudioMusic::pauseAllMusic();
    stopWorldSteps(true);
    pauseUI->removeAllChildren(true);
    cameraNode->setVisible(false);
    setTouchBlock(true);
}

void GamePlayScene::resumeGame() {
    // A resume may come before the delayed hide has run; left scheduled, that step would hide the
    // world again after play has resumed.
    unschedule(&GamePlayScene::cameraHideDelayStep);
    // The chest's resume is the common part; the pages' resume also empties the page layer and shows
    // the world again.
    resumeGameChest();
    pauseUI->removeAllChildren(true);
    cameraNode->setVisible(true);
}

void GamePlayScene::resumeGameChest() {
    refreshItemButtons();
    AudioMusic::resumeAllMusic();
    startWorldSteps(true);
    schedule(&GamePlayScene::timerUpdateStep);
    setTouchBlock(false);
    blurMask->viewFadeOut(kMaskFade);
}

bool GamePlayScene::openChestOverlay(int chestId, const Vec2& point) {
    return MenuOpener::menus().openChestOverlay(pauseUI, chestId, point);
}

// Runs once and gives the chest the same blur and delayed hide as pauseWithPage, but leaves the
// page layer as it is.
void GamePlayScene::pauseGameChestDelay(float) {
    unschedule(&GamePlayScene::pauseGameChestDelay);
    blurMask->setVisible(true);
    blurMask->blurTargetOnce(cameraNode, kBlurPasses);
    schedule(&GamePlayScene::cameraHideDelayStep);
}

void GamePlayScene::useItemShield() {
    onUseShield();
    logPlayEvent(playingData, "level_player_shield", progress);
}

// First half of a death: it freezes the clock, slides the bar away and blocks touches. Whether the
// player revives, gets the offer page or fails is decided by pauseGameDeadDelay after kDeathWait.
void GamePlayScene::pauseGameDead() {
    logPlayEvent(playingData, "level_player_dead", progress);
    cameraNode->effectDeathShake();
    // resumeGameRevive puts this back into currentS, so the time between death and revive is not
    // counted as play time.
    stopTime = currentS;
    unschedule(&GamePlayScene::timerUpdateStep);
    // A slide started by a recent revive may still be running and would pull against this one.
    bottomBar->stopAllActions();
    bottomBar->runAction(Ease::sineIn(Tween::moveTo(kBarSlide, Vec2(0, -144))));
    setTouchBlock(true);
    scheduleOnce(&GamePlayScene::pauseGameDeadDelay, kDeathWait);
}

// The first play revives for free. Later plays spend a life and revive at once; with 1 life left,
// this death takes it to 0 and the next finds none. Without lives, a reviveProgress below 1 ends
// in failure, and otherwise the dead page is shown.
void GamePlayScene::pauseGameDeadDelay(float) {
    gameResult.progress = progress;
    pauseUI->removeAllChildren(true);
    UserPropertyData* player = UserPropertyData::getInstance();
    if (!player->firstPlay) {
        if (player->lives.getValue() < 1) {
            if (reviveProgress < 1) {
                failGameView();
            } else if (GamePlayPauseDead* page = GamePlayPauseDead::create()) {
                pauseUI->addChild(page, kPageZOrder);
            }
            return;
        }
        // Spent before the revive, because showHeartUI at its end draws the hearts from this
        // number.
        player->lives.changeValue(-1);
    }
    resumeGameRevive();
}

void GamePlayScene::resumeGameRevive() {
    // Logged before progress is set back, so the event carries the progress reached at death and
    // not that of the check point.
    logPlayEvent(playingData, "level_player_revive", progress);
    refreshItemButtons();
    AudioMusic::resumeAllMusic();
    cameraNode->effectReviveShake();
    bottomBar->stopAllActions();
    bottomBar->runAction(Ease::sineOut(Tween::moveTo(kBarSlide, Vec2(0, 0))));

    // updateProgress accepts only a higher value, so progress is first put one below the revive
    // point: for a check point at 40 it becomes 39, and the call with 40 then passes and redraws
    // the label.
    progress = reviveProgress - 1;
    currentS = stopTime;
    updateProgress(checkPointProgress);
    // The view returns to its last point before the world steps start again below.
    if (playView != nullptr) playView->startFromLastPoint();

    pauseUI->removeAllChildren(true);
    startWorldSteps(false);
    schedule(&GamePlayScene::timerUpdateStep);
    setTouchBlock(false);
    showHeartUI();
}

// Ends the play as failed: the top bar slides out above the screen, the result is filled in
// without rewards, and the result page replaces whatever the layer held.
void GamePlayScene::failGameView() {
    if (levelInfo != nullptr) SdkStatistics::getInstance()->levelFail(levelInfo->idStr());
    const Size visible = Stage::shared().visibleSize();
    topBar->stopAllActions();
    topBar->runAction(Ease::sineIn(Tween::moveTo(kBarSlide, Vec2(0, visible.height + 128))));
    UserPropertyData::getInstance()->failGame();

    gameResult.progress = progress;
    gameResult.collected = collected;
    gameResult.reward0 = gameResult.reward1 = gameResult.reward2 = 0;
    gameResult.firstClear = false;

    if (playingData != nullptr) {
        // The record keeps the best of all tries: 60 stays when this one reached 45. Both values
        // are raised before saveData at the end.
        playingData->progress = std::max(playingData->progress, progress);
        playingData->collectCurrent = std::max(playingData->collectCurrent, collected);
    }

    pauseUI->removeAllChildren(true);
    if (GamePlayResult* page = GamePlayResult::create()) pauseUI->addChild(page, kPageZOrder);
    LevelData::getInstance()->saveData();
}

// Leaving a started level below 100 counts as a failed game and is saved at once. Touches stay
// blocked during the wait, so the buttons cannot start anything else before the scene changes.
void GamePlayScene::exitGameToMenu() {
    if (gameResult.played && gameResult.progress < 100) {
        UserPropertyData::getInstance()->failGame();
        UserPropertyData::getInstance()->saveData();
    }
    unschedule(&GamePlayScene::timerUpdateStep);
    setTouchBlock(true);
    scheduleOnce(&GamePlayScene::exitGameToMenuDelay, kExitWait);
}

// Also reached straight from showUnreadableLevel. When no home scene can be made the current one
// stays, while the music and the event are still handled.
void GamePlayScene::exitGameToMenuDelay(float) {
    SdkScreenRecorder::getInstance()->stopRecorder();
    if (Scene* menu = MenuOpener::menus().createHomeScene()) Stage::shared().replaceScene(menu);
    if (!gotDoubleReward) AudioMusic::resumeAllMusic();
    AudioMusic::rebuildInstance("home");
    // Fetched only after the rebuild, so that the call goes to the new instance, which may be
    // null.
    if (AudioMusic* music = AudioMusic::getInstance()) music->playMusic(true);
    SdkStatistics::getInstance()->logEvent("ads_interstitial_call", {{"scene", "GameToMenu"}}, 0);
}

void GamePlayScene::updateReplayStateDelay(float) {
    if (replayButton == nullptr) return;
    SdkScreenRecorder* recorder = SdkScreenRecorder::getInstance();
    const bool recording = recorder->isRecording();
    // Acts only when the state has changed, so the picture and the shine are not started afresh at
    // every call.
    if (recording == _replay_recording) return;
    _replay_recording = recording;
    ItemButtonLight* button = replayButton;
    if (recording) {
        recorder->startRecorder();
        button->setFrame(FrameCatalog::shared().frame("ui/gameplay/replay_on.png"));
        button->setCanceledCallback([button] { button->startShining(kReplayShine); });
        button->startShining(kReplayShine);
    } else {
        recorder->finishRecorder();
        button->setFrame(FrameCatalog::shared().frame("ui/gameplay/replay_off.png"));
        // Replaces the callback set while recording; otherwise a cancelled press would make the
        // button shine again in its off state.
        button->setCanceledCallback([] {});
    }
}

// Tells the player and leaves after the usual wait. It schedules the delayed half directly, so the
// failed-game count in exitGameToMenu is passed over.
void GamePlayScene::showUnreadableLevel() {
    SystemManager::getInstance()->pushToast(TextController::getInstance()->getTextByTag("level_unreadable"));
    pauseUI->removeAllChildren(true);
    blurMask->setVisible(false);
    setTouchBlock(true);
    gameResult.clear();
    gameResult.firstClear = false;
    scheduleOnce(&GamePlayScene::exitGameToMenuDelay, kExitWait);
}
