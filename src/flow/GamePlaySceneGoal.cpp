// The gameplay scene at the goal: records, first-clear rewards, saves, the leaderboard and the finishing
// show that leads to the result page.
#include <algorithm>

#include "Animate/FrameAnimation.h"
#include "core/AudioEffect.h"
#include "data/InfoLevel.h"
#include "data/InfoLevelS.h"
#include "data/LevelData.h"
#include "data/LevelPlayData.h"
#include "data/UserPropertyData.h"
#include "engine/actions/Delay.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/actions/Tween.h"
#include "engine/base/Random.h"
#include "engine/scene/Stage.h"
#include "flow/GamePlayResult.h"
#include "flow/GamePlayScene.h"
#include "platform/SdkAds.h"
#include "platform/SdkLeaderBoard.h"
#include "platform/SdkStatistics.h"
#include "ui/ShiningSprite.h"
#include "ui/SmartLabel.h"
#include "ui/SmartNode.h"
#include "world/BlurScreenMask.h"
#include "world/CameraRenderNode.h"
#include "world/GamePlayCache.h"
#include "world/GamePlayView.h"

using namespace brisk;

namespace {
// Settles a finished play and leads to the result page in two stages. finishGame stops the clock,
// works out time and rewards, updates the player and level stores, saves them and may upload the
// best time; a new record also gets its flying badge. Later the view reports the end of its own
// show, and finishGameView fades in an animation before pushGameResult opens the page. The static
// gameResult links the stages, so it has to be filled before the page appears.
constexpr float kBarSlide = 0.4f;
constexpr int kLeaderboardThreshold = 100;  // centiseconds; shorter best times are never uploaded
constexpr int kInterstitialAfterLevel = 1004;
constexpr float kFinishFade = 2.4f;
constexpr float kRecordCentreX = 183.0f;
constexpr float kRecordLabelY = 158.0f;
}  // namespace

void GamePlayScene::finishGame(const Vec2& point) {
    UserPropertyData* player = UserPropertyData::getInstance();
    LevelData* levels = LevelData::getInstance();
    const SdkStatistics::Params none;

    if (levelInfo != nullptr) SdkStatistics::getInstance()->levelFinish(levelInfo->idStr());
    if (playingData != nullptr) {
        playingData->logEventOnce("level_player_break", none);
        playingData->logEvent("level_player_finish", none);
    }

    // The clock stops before currentS is copied to stopTime, so the measured time and the
    // displayed time cannot drift apart.
    unschedule(&GamePlayScene::timerUpdateStep);
    setTouchBlock(true);
    if (playView != nullptr) playView->clearClouds();
    cameraNode->effectFinishShake();
    stopTime = currentS;

    const Size visible = Stage::shared().visibleSize();
    topBar->stopAllActions();
    topBar->runAction(Ease::sineIn(Tween::moveTo(kBarSlide, Vec2(0, visible.height + 128))));
    bottomBar->stopAllActions();
    bottomBar->runAction(Ease::sineIn(Tween::moveTo(kBarSlide, Vec2(0, -144))));

    // A skin level cleared without all its food keeps its best time unset, so it still counts as a first
    // clear next time; its progress 100 tells that the rewards were already given.
    const bool clearedBefore = playingData != nullptr && playingData->progress >= 100;
    gameResult.progress = progress;
    gameResult.collected = collected;
    // Rewards need both a missing best time and progress that was below 100. A skin level finished
    // with 3 of 5 foods keeps firstClear true, but its stored progress of 100 makes the next
    // finish pay nothing.
    if (gameResult.firstClear && !clearedBefore && levelInfo != nullptr) {
        gameResult.reward0 = levelInfo->reward0.getValue();
        gameResult.reward1 = levelInfo->reward1.getValue();
        gameResult.reward2 = levelInfo->reward2.getValue();
    } else {
        gameResult.reward0 = gameResult.reward1 = gameResult.reward2 = 0;
    }

    // Hundredths of a second, cut and not rounded: 12.349 s gives 1234.
    const int time = static_cast<int>((stopTime - beforeS) * 100.0f);

    if (playingData != nullptr && collected > 0 && collected >= gameResult.total)
        playingData->logEventOnce("level_fullcollection", none);
    player->firstPlay = false;

    // Called on repeat clears too, then with zero amounts.
    player->addItem(0, gameResult.reward0);
    player->addItem(2, gameResult.reward1);
    player->addItem(5, gameResult.reward2);

    if (playingData != nullptr) {
        playingData->logEventOnce("level_first_clear", none);
        playingData->logEvent("level_clear", none);
    }
    if (levelInfo != nullptr) levels->manageClearedLevel(levelInfo->id);
    levels->updateLevelUnlock();

    bool newRecord = false;
    if (playingData != nullptr) {
        // Must follow the reading of clearedBefore above, or a first clear would look like a
        // repeat and lose its rewards.
        playingData->progress = 100;
        playingData->collectCurrent = std::max(playingData->collectCurrent, collected);
        const int best = playingData->fastTime.getValue();
        const int kind = levelInfo != nullptr ? levelInfo->kind : -1;
        // A missing best time or a strictly shorter time makes a record; equalling 1500 with 1500
        // does not. Levels of other kinds than the two handled here set no best time.
        if (kind == InfoLevel::kNormal) {
            player->finishGame();
            newRecord = best <= 0 || time < best;
            if (gameResult.firstClear) player->facebookLogReachLayer();
            // Also true for a level without food, as 0 >= 0, while the full-collection event above
            // needs at least one piece.
            if (collected >= collectTotal) playingData->usedKey = true;
        } else if (kind == InfoLevel::kSkin) {
            // A skin level needs all its food: otherwise the play counts as failed for the player,
            // and neither the skin nor a best time is given, although progress is already 100.
            if (collected < collectTotal) {
                player->failGame();
            } else {
                newRecord = best <= 0 || time < best;
                const int skin = static_cast<InfoLevelS*>(levelInfo)->skin;
                player->unlockSkin(skin);
                player->selectedSkin = skin;
                if (gameResult.firstClear) player->facebookLogReachLayer();
            }
        }
    }

    // The flag can become true only inside the record check above, so playingData is not null
    // here. The time is stored before the save below.
    if (newRecord) {
        GamePlayCache::play(GamePlayCache::getInstance()->soundNewRecord);
        playingData->fastTime.setValue(time);
        showNewRecord(point, time);
    }

    SavingData::saveTogether({player, levels});

    // Sends the stored best, so a slower play sends the old one again. A negative, unset time
    // fails the test as well.
    if (playingData != nullptr && levelInfo != nullptr && playingData->fastTime.getValue() > kLeaderboardThreshold)
        SdkLeaderBoard::getInstance()->uploadScore(playingData->fastTime.getValue(), levelInfo->leaderboard_android);
}

// Shows the badge in two nodes: the holder shakes, while the back plate inside it moves, turns and
// scales. The two kinds of motion therefore do not overwrite each other.
void GamePlayScene::showNewRecord(const Vec2& point, int centiseconds) {
    SmartNode* holder = SmartNode::create();
    ShiningSprite* back = ShiningSprite::create("ui/gameplay/clear/new_back.png");
    if (holder == nullptr || back == nullptr) return;
    cameraNode->addChild(holder, 2);
    // The point is relative to the gameplay view; adding the view's position turns it into the
    // camera node's coordinates, where the holder sits.
    back->setPosition(point + (playView != nullptr ? playView->position() : Vec2()));
    holder->addChild(back);

    std::string hundredths;
    const std::string whole = timeText(centiseconds, &hundredths);
    SmartLabel* first = SmartLabel::create("ui_new_time_0", whole);
    if (first != nullptr) {
        first->setAnchorPoint({0.0f, 0.5f});
        first->setPositionY(kRecordLabelY);
        back->addChild(first);
        if (SmartLabel* second = SmartLabel::create("ui_new_time_1", hundredths)) {
            second->setAnchorPoint({0.0f, 0.0f});
            // The hundredths hang from their lower edge, slightly above that of the first label.
            // With a first label 100 high its lower edge is at 108 and this one at 114.1.
            second->setPositionY(kRecordLabelY - 0.439f * first->contentSize().height);
            back->addChild(second);
            const float w1 = first->contentSize().width;
            const float w2 = second->contentSize().width;
            // Centres the pair as one text. With widths 120 and 60 the first starts at 93 and the
            // second at 213, ending at 273, so the middle is 183.
            first->setPositionX(kRecordCentreX - (w1 + w2) / 2);
            second->setPositionX(kRecordCentreX - (w1 + w2) / 2 + w1);
        }
    }

    holder->startShakeNode(4, Vec2());
    back->startShining(5.6f);
    back->setScale(0);

    const int tiltX = Random::integer(-36, 36);
    const float spinY = Random::integer(0, 1) == 1 ? -1890.0f : 1890.0f;
    const int tiltZ = Random::integer(-96, 96);
    constexpr float kFly = 3.333333f;
    back->runAction(Ease::sineIn(Tween::moveTo(0.24f, Vec2(0, 80))));
    // Turns of -540 and +180 degrees add up to one full turn, so the badge comes to rest upright.
    back->runAction(Sequence::create({Ease::sineIn(Tween::rotateBy(0.24f, -540.0f)),
                                      Ease::sineOut(Tween::rotateBy(0.16f, 180.0f))}));
    // The badge lands after 0.4 s, shakes again at 2.38 s, starts to fall at 5.18 s and is gone at
    // about 8.5 s. The captured holder is still alive in these callbacks because the plate that
    // runs them is its child.
    back->runAction(Sequence::create({
        Ease::sineIn(Tween::scaleTo(0.24f, 3.2f)),
        Ease::sineOut(Tween::scaleTo(0.16f, 1.0f)),
        Delay::create(1.98f),
        Instant::call([holder] { holder->startShakeNode(8, Vec2()); }),
        Delay::create(2.8f),
        Instant::callWithNode([holder, tiltX, spinY, tiltZ](Node* sprite) {
            sprite->runAction(Sequence::create({
                Spawn::create({Ease::sineIn(Tween::scaleTo(kFly, 0.0f)),
                               Ease::sineIn(Tween::moveBy(kFly, Vec2(0, -800))),
                               Ease::sineIn(Tween::rotateBy(kFly, Vec3{static_cast<float>(tiltX), spinY,
                                                                       static_cast<float>(tiltZ)}))}),
                Instant::call([holder] { holder->removeFromParent(true); }),
            }));
        }),
    }));
}

void GamePlayScene::ballCatchEffect() { cameraNode->effectBucketShake(); }

void GamePlayScene::finishGameView() {
    const Size visible = Stage::shared().visibleSize();
    if (FrameAnimation* speed = FrameAnimation::create(GamePlayCache::getInstance()->animClearSpeed.get())) {
        speed->playAnimationLoop(0);
        speed->setAnchorPoint({0.0f, 0.0f});
        // The width is scaled from a base of 640, so a 960 wide screen gives 1.5; the height
        // factor is a hundredth of the screen height.
        speed->setScale(visible.width / 640.0f, visible.height * 0.01f);
        speed->setOpacity(0);
        // The fade also serves as the timer for the page. If the page layer is emptied first, the
        // sprite goes and its callback does not run.
        speed->runAction(Sequence::create({Tween::fadeTo(kFinishFade, 255), Instant::call([this] { pushGameResult(); })}));
        pauseUI->addChild(speed, 0);
    } else {
        // Without the animation a plain timer of the same 2.4 s opens the page, so the play still
        // ends there.
        scheduleOnce([this](float) { pushGameResult(); }, kFinishFade, "pushGameResult");
    }
    // The limit is exclusive: level 1004 shows no ad and 1005 does.
    if (levelResource != nullptr && playingData != nullptr && playingData->id > kInterstitialAfterLevel)
        SdkAds::getInstance()->displayScreenAds("Level Finish", nullptr);
}

void GamePlayScene::pushGameResult() {
    // Z-order 3 puts the page above the animation, which stays at 0 in the same layer.
    if (GamePlayResult* page = GamePlayResult::create()) pauseUI->addChild(page, kPageZOrder);
}
