// The gameplay scene's set-up, level preparation and start of play.
#include "flow/GamePlayScene.h"

#include <algorithm>

#include "core/AudioMusic.h"
#include "data/BallSkinPool.h"
#include "data/InfoBallSkin.h"
#include "data/InfoLevel.h"
#include "data/InfoLevelS.h"
#include "data/LevelData.h"
#include "data/LevelPlayData.h"
#include "data/UserPropertyData.h"
#include "engine/actions/Delay.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Tween.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/input/InputRouter.h"
#include "engine/input/TouchListener.h"
#include "engine/render/ColorLayer.h"
#include "engine/scene/Stage.h"
#include "flow/GamePlayResult.h"
#include "flow/GamePlayPauseShield.h"
#include "flow/ItemUseButton.h"
#include "level/ResourceCheckPoint.h"
#include "level/ResourceLevel.h"
#include "level/ResourceUnit.h"
#include "platform/SdkScreenRecorder.h"
#include "platform/SdkStatistics.h"
#include "ui/ItemButtonLight.h"
#include "ui/ShiningObject.h"
#include "world/BallView.h"
#include "world/BlurScreenMask.h"
#include "world/CameraRenderNode.h"
#include "world/GamePlayCache.h"
#include "world/GamePlayView.h"

using namespace brisk;

// Prepares a level for play and starts it, inside one scene that can replay the same level many
// times. Control runs from init, which builds the fixed layers, to prepareGame, which swaps in a
// level and its data, then to reloadCurrentGame, which rebuilds the world and resets the counters,
// and finally to startGame, which lets the world and the clock run. A play starts directly or from
// the result page, depending on the start flag and the balls left. The static gameResult carries
// the figures of a play to the pages, and the blur mask blocks touches until startGame lifts it.
// The scene holds references on the level, its resource and its play record, while the gameplay
// view is a plain pointer whose node belongs to the camera node.
GamePlayScene* GamePlayScene::instance = nullptr;
GamePlayScene::GameResult GamePlayScene::gameResult;
bool GamePlayScene::gotDoubleReward = false;
bool GamePlayScene::_replay_recording = false;

namespace {
constexpr float kReplayStatePeriod = 0.333333f;
constexpr float kCurtainDelay = 0.24f;
constexpr float kCurtainFade = 0.4f;
constexpr float kMaskFade = 0.24f;
constexpr int kCurtainZOrder = 2;
}  // namespace

GamePlayScene* GamePlayScene::create() { return createInitialised<GamePlayScene>(); }

GamePlayScene::GamePlayScene() = default;

GamePlayScene::~GamePlayScene() {
    // The view may outlive the scene in a release pool: it must not report to a scene that is gone.
    if (playView != nullptr) playView->setEvents(nullptr);
    // These three are held by reference: the level and the record were retained when they were
    // stored, and the resource came from new. Each is released here once.
    if (levelInfo != nullptr) levelInfo->release();
    if (levelResource != nullptr) levelResource->release();
    if (playingData != nullptr) playingData->release();
    // Food collected later must not fly into the camera of a gone scene.
    GamePlayCache* cache = GamePlayCache::getInstance();
    if (cameraNode != nullptr && cache->collectionNode == cameraNode) cache->collectionNode = nullptr;
}

// Detaches without removing the node: the view loses its listener and the scene forgets it. The
// node itself leaves with the camera node's other children in reloadCurrentGame, which therefore
// calls this first.
void GamePlayScene::dropPlayView() {
    if (playView != nullptr) playView->setEvents(nullptr);
    playView = nullptr;
}

void GamePlayScene::onUseShield() {
    if (playView != nullptr) playView->useShield();
}

// With no view there is no ball to ask, and the answer is true.
bool GamePlayScene::onCheckShield() { return playView != nullptr ? playView->checkShield() : true; }

void GamePlayScene::onShieldActive() { cameraNode->effectShieldWave(); }

void GamePlayScene::onShieldHit(PhysicsLinkValue*) { cameraNode->effectShieldTouch(); }

void GamePlayScene::onShieldEnd() { cameraNode->effectShieldBreak(); }

void GamePlayScene::prepareAhead() {
    CameraRenderNode::prepareAhead();
    BlurScreenMask::prepareAhead();
    ShiningObject::prepareGLPrograms();
    prepareHudGlyphs();
}

bool GamePlayScene::init() {
    // The pointer may still name the ball of an earlier scene, and startGame uses it whenever it
    // is not null.
    BallView::instance = nullptr;
    UserPropertyData::getInstance()->fixSelectedSkin();
    if (!Scene::init()) return false;

    GamePlayCache* cache = GamePlayCache::getInstance();
    cache->preload();
    const Size visible = Stage::shared().visibleSize();
    const float width = visible.width;
    const float height = visible.height;

    Node* copies = Node::create();
    cache->clearAnimationCopy(copies);
    addChild(copies, -1);

    cameraNode = CameraRenderNode::create();
    if (cameraNode == nullptr) return false;
    cameraNode->setPosition(width / 2, height / 2);
    // The z-orders fix the stacking: world 1, HUD bars 2, blur mask 3, page layer 4. The mask
    // therefore covers the world and the HUD but stays under the pages.
    addChild(cameraNode, 1);

    topBar = Node::create();
    // The bar's origin lies on the upper screen edge, so its children are placed with negative y.
    // Both bars return to these same positions in reloadCurrentGame.
    topBar->setPosition(0, height);
    addChild(topBar, 2);
    bottomBar = Node::create();
    bottomBar->setPosition(0, 0);
    addChild(bottomBar, 2);

    blurMask = BlurScreenMask::create(nullptr, kBlurPasses);
    if (blurMask == nullptr) return false;
    blurMask->setPosition(width / 2, height / 2);
    addChild(blurMask, 3);
    blurMask->setVisible(false);

    pauseUI = Node::create();
    addChild(pauseUI, 4);
    heartNode = Node::create();
    topBar->addChild(heartNode, 4);

    cache->collectionNode = cameraNode;
    // Given relative to the camera node, which stands at the screen centre. On a 640 by 1136
    // screen it is (-272, 520), which is the screen point (48, 1088): 48 from the left edge and 48
    // below the top.
    cache->collectionPoint = Vec2(48 - width / 2, height / 2 - 48);

    buildHud(width);

    _replay_recording = false;
    replayButton = ItemButtonLight::create("ui/gameplay/replay_off.png");
    if (replayButton != nullptr) {
        replayButton->setPosition(width / 2, 72);
        bottomBar->addChild(replayButton);
        replayButton->setVisible(false);
        replayButton->lockButton();
        // One button both starts and ends a recording, chosen by the recorder's own state at the
        // press. The play record can be null when a level could not be read, so the events are
        // logged under a check.
        replayButton->setReleasedCallback([this] {
            SdkScreenRecorder* recorder = SdkScreenRecorder::getInstance();
            if (recorder->isRecording()) {
                recorder->finishRecorder();
                if (playingData != nullptr) playingData->logEvent("level_player_finishrecord", SdkStatistics::emptyMap);
            } else {
                recorder->startRecorder();
                if (playingData != nullptr) playingData->logEvent("level_player_record", SdkStatistics::emptyMap);
            }
        });
    }

    SdkScreenRecorder::getInstance()->stopRecorder();
    return true;
}

void GamePlayScene::prepareGame(InfoLevel* level, bool start) {
    // Retain comes before release because the same level may be passed again; the other order
    // could free it while it is still needed.
    if (level != nullptr) level->retain();
    if (levelInfo != nullptr) levelInfo->release();
    levelInfo = level;
    unschedule(&GamePlayScene::delayViewScreenAds);

    if (levelResource != nullptr) levelResource->release();
    // Stays null when the file cannot be read, which is how reloadCurrentGame knows that there is
    // nothing to play.
    levelResource = nullptr;
    if (playingData != nullptr) playingData->release();
    playingData = nullptr;

    rapidjson::Document document;
    if (levelInfo != nullptr && ResourceUnit::loadJson(document, ResourceLevel::resourceType, levelInfo->name)) {
        levelResource = new ResourceLevel(document);
        levelResource->infoLevel = levelInfo;
    } else {
        BRISK_LOG_WARN("GamePlayScene: level file of %s cannot be read",
                       levelInfo != nullptr ? levelInfo->name.c_str() : "no level");
    }
    reloadCurrentGame(start);
}

// Rebuilds the world from the level resource already in memory, so a replay does not read the
// level file again. It ends either in a running game or on the result page with the blurred level
// behind it.
void GamePlayScene::reloadCurrentGame(bool start) {
    AudioMusic::resumeAllMusic();
    if (levelInfo != nullptr) AudioMusic::rebuildInstance(levelInfo->music);
    if (AudioMusic* music = AudioMusic::getInstance()) music->playMusic(true);

    dropPlayView();
    cameraNode->removeAllChildren(true);
    cameraNode->removeRenderEffect();

    if (levelResource == nullptr) {
        // Nothing can be played: rather than a blocked, empty scene, tell the player and go home.
        showUnreadableLevel();
        return;
    }

    // Rebuilt for each load and sorted ascending, so the order no longer depends on how the level
    // data lists its checkpoints.
    checkPoints.clear();
    for (ResourceCheckPoint* point : levelResource->checkpoints) checkPoints.push_back(point->progress);
    std::sort(checkPoints.begin(), checkPoints.end());

    LevelPlayData* record = LevelData::getInstance()->getLevelData(levelInfo);
    // On a replay the lookup may return the record already held, so it is retained before the old
    // reference is released.
    if (record != nullptr) record->retain();
    if (playingData != nullptr) playingData->release();
    playingData = record;
    if (playingData != nullptr && playingData->lookAdsNumber <= LevelPlayData::kVideosToUnlock - 1)
        playingData->unlockedByVideo = false;

    // clear() leaves firstClear true, and that value stands if there is no record. With a record,
    // a negative best time means that none has been set yet.
    gameResult.clear();
    collectTotal = static_cast<int>(levelResource->foods.size());
    if (playingData != nullptr) {
        playingData->collectMax = collectTotal;
        gameResult.progress = playingData->progress;
        gameResult.collected = playingData->collectCurrent;
        gameResult.firstClear = playingData->fastTime.getValue() < 0;
    }
    gameResult.total = collectTotal;

    // Differs from the 0 passed to updateProgress just below, so that call brings a new value.
    progress = -1;
    collected = 0;
    checkPointProgress = 0;
    reviveProgress = 0;

    updateProgress(0);
    updateTimer(0);
    updateCollection(0, playingData != nullptr ? playingData->collectMax : collectTotal);

    playView = GamePlayView::create(levelResource);
    if (playView != nullptr) {
        // The view gets its listener before it joins the tree, so its reports have a receiver from
        // the start.
        playView->setEvents(this);
        cameraNode->addChild(playView, 0);
    }

    // Comes after the new view was added, so that the blur is taken of this level and not of an
    // empty camera node.
    blurMask->setVisible(true);
    blurMask->blurTargetOnce(cameraNode, kBlurPasses);
    setTouchBlock(true);

    const Size visible = Stage::shared().visibleSize();
    // finishGame slides the bars off the screen. A slide still running would carry them away again
    // after the position is set.
    topBar->stopAllActions();
    topBar->setPosition(0, visible.height);
    bottomBar->stopAllActions();
    bottomBar->setPosition(0, 0);
    pauseUI->removeAllChildren(true);

    // Asking for a start is not enough: with no balls left the result page opens instead, even
    // when start is true.
    if (start && UserPropertyData::getInstance()->ball.getValue() != 0) {
        startGame();
    } else if (GamePlayResult* page = GamePlayResult::create()) {
        pauseUI->addChild(page, kPageZOrder);
    }

    // Added after startGame, which empties the page layer and would remove it. It is opaque for
    // 0.24 s and fades over 0.4 s, so the view is clear after 0.64 s. Its z-order 2 keeps it under
    // a page at 3.
    ColorLayer* curtain = ColorLayer::create(Rgba8::black(), visible.width, visible.height);
    if (curtain != nullptr) {
        pauseUI->addChild(curtain, kCurtainZOrder);
        curtain->runAction(Sequence::create({Delay::create(kCurtainDelay), Tween::fadeTo(kCurtainFade, 0)}));
    }
}

void GamePlayScene::startGame() {
    UserPropertyData* player = UserPropertyData::getInstance();
    gotDoubleReward = false;
    player->fixSelectedSkin();

    // A skin level without a best time is played with the skin it offers, whatever the player has
    // selected. The cast to InfoLevelS relies on this test, which requires a level of kind kSkin.
    const bool ownSkin = isUnclearedSkinLevel();
    const int skinId = ownSkin ? static_cast<InfoLevelS*>(levelInfo)->skin : player->selectedSkin;
    if (auto* skin = static_cast<InfoBallSkin*>(BallSkinPool::getInstance()->findUnit(skinId))) skin->loadSkinCache();
    if (skinButton != nullptr) {
        // On such a level the button gets an empty callback, so the picker cannot replace the
        // level's skin. The other branch restores it, since the scene and its button may be
        // reused.
        if (ownSkin)
            skinButton->setReleasedCallback([] {});
        else
            skinButton->setReleasedCallback([this] { openSkinSwitch(); });
    }
    if (BallView::instance != nullptr) BallView::instance->refreashSkin();
    updateSkinButton();

    SdkStatistics::getInstance()->logEvent("level_player_skin", {{"ball_skin", std::to_string(player->selectedSkin)}},
                                           0);
    player->lives.setValue(1);
    if (levelInfo != nullptr) SdkStatistics::getInstance()->levelStart(levelInfo->idStr());
    player->resetFreeRevive();
    unschedule(&GamePlayScene::delayViewScreenAds);
    gameResult.played = true;

    cameraNode->removeRenderEffect();
    cameraNode->setVisible(true);
    setTouchBlock(false);
    // Touches are already free at this point; the mask fades over 0.24 s while the game is
    // starting.
    blurMask->viewFadeOut(kMaskFade);

    stopTime = 0;
    pauseUI->removeAllChildren(true);

    startWorldSteps(false);
    // Removing the step first keeps the clock from being scheduled twice when a play starts while
    // it is running.
    unschedule(&GamePlayScene::timerUpdateStep);
    schedule(&GamePlayScene::timerUpdateStep);

    player->startGame(1);
    if (levelInfo != nullptr) LevelData::getInstance()->manageEnteredLevel(levelInfo->id);
    // Saved in one call after both stores have changed, so the started play and the entered level
    // are written together.
    SavingData::saveTogether({LevelData::getInstance(), player});

    refreshItemButtons();

    unschedule(&GamePlayScene::updateReplayStateDelay);
    if (replayButton != nullptr) {
        if (SdkScreenRecorder::getInstance()->isAvailable()) {
            schedule(&GamePlayScene::updateReplayStateDelay, kReplayStatePeriod);
            replayButton->unlockButton();
            replayButton->setVisible(true);
        } else {
            replayButton->lockButton();
            replayButton->setVisible(false);
        }
    }

    // The offer reads the record without a check of its own, so it depends on this one.
    if (playingData != nullptr) offerShieldAtStart();
    showHeartUI();
}

bool GamePlayScene::onTouchStartGame(Touch*, Event*) {
    // The block lasts just for the run of startGame, which lifts it again.
    setTouchBlock(true);
    startGame();
    return true;
}

void GamePlayScene::delayViewScreenAds(float) { unschedule(&GamePlayScene::delayViewScreenAds); }

void GamePlayScene::setTouchBlock(bool block) {
    if (TouchListener* blocker = blurMask->getTouchBlocker()) blocker->setEnabled(block);
}

// Stops the world's update and the play clock. With camera false the view's updateCamera step
// keeps running while the world stands still.
void GamePlayScene::stopWorldSteps(bool camera) {
    if (playView != nullptr) {
        playView->unscheduleUpdate();
        if (camera) playView->unschedule(&GamePlayView::updateCamera);
    }
    unschedule(&GamePlayScene::timerUpdateStep);
}

// Does not restart the play clock that stopWorldSteps stops; startGame schedules it separately.
void GamePlayScene::startWorldSteps(bool camera) {
    if (playView == nullptr) return;
    playView->scheduleUpdate();
    if (camera) playView->schedule(&GamePlayView::updateCamera);
}

void GamePlayScene::refreshItemButtons() {
    for (ItemUseButton* button : itemButtons) button->checkButtonStatus();
}

// Goes by the best time and not by progress: a skin level finished without all its food has
// progress 100 but no best time, and still counts as uncleared here.
bool GamePlayScene::isUnclearedSkinLevel() const {
    return levelInfo != nullptr && levelInfo->kind == InfoLevel::kSkin && playingData != nullptr &&
           playingData->fastTime.getValue() < 0;
}

int GamePlayScene::skinShown() const {
    if (isUnclearedSkinLevel()) return static_cast<InfoLevelS*>(levelInfo)->skin;
    return UserPropertyData::getInstance()->selectedSkin;
}

void GamePlayScene::offerShieldAtStart() {
    const int draw = Random::integer(0, 4);
    const int best = playingData->progress;
    // The offer needs a draw of 1 and a best progress from 2 to 99. A player who has hardly begun
    // the level, or has reached 100, does not get it.
    if (draw == 1 && best >= 2 && best <= 99) pauseWithPage(GamePlayPauseShield::create());
}
