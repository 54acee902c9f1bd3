// The result page's bottom views after a play (clear, failed, poor, first clear), their rewarded-video
// offers and the actions that close the page.
#include "Animate/FrameAnimation.h"
#include "data/BallSkinPool.h"
#include "data/InfoBallSkin.h"
#include "data/InfoLevel.h"
#include "data/InfoLevelS.h"
#include "data/LevelData.h"
#include "data/LevelPlayData.h"
#include "data/UserPropertyData.h"
#include "engine/actions/Tween.h"
#include "engine/input/TouchListener.h"
#include "engine/render/ColorLayer.h"
#include "engine/scene/Stage.h"
#include "flow/GamePlayResult.h"
#include "flow/GamePlayScene.h"
#include "flow/OverlayPage.h"
#include "platform/SdkStatistics.h"
#include "ui/ItemButtonLightScale.h"
#include "ui/ShiningSprite.h"
#include "ui/SmartLabel.h"
#include "world/GamePlayCache.h"

using namespace brisk;

namespace {

// Shared by the page's large buttons. Icon and badge positions inside them, and the start point in
// flyReward, are worked out for this width.
constexpr float kOfferWidth = 580.0f;

// Null without a scene, so callers have to test the result.
InfoLevel* sceneLevel() { return GamePlayScene::instance != nullptr ? GamePlayScene::instance->getLevelInfo() : nullptr; }

LevelPlayData* sceneRecord() {
    return GamePlayScene::instance != nullptr ? GamePlayScene::instance->getPlayingData() : nullptr;
}

// Called from the award callbacks, once the reward has been given. Without a scene or a record
// nothing is logged.
void logVideo(const char* scene) {
    if (LevelPlayData* record = sceneRecord()) record->logEventVideo(scene, SdkStatistics::emptyMap);
}

// Called before an offer tests whether a video is ready, so tries are logged even when no video
// follows.
void logTryVideo(const char* scene) {
    if (LevelPlayData* record = sceneRecord()) record->logEventTryVideo(scene, SdkStatistics::emptyMap);
}

}  // namespace

// False when there is no scene or level. Code that has seen true may therefore use sceneLevel()
// without a null test.
bool GamePlayResult::isSkinLevel() const {
    InfoLevel* level = sceneLevel();
    return level != nullptr && level->kind == InfoLevel::kSkin;
}

// Makes a button of 580 by 120, centred across the screen at height y, and hangs it in
// bottomHolder, so the next view change removes it. The caller sets the release action and must
// allow for null.
ItemButtonLightScale* GamePlayResult::addMainButton(const char* picture, const char* style, const char* textKey,
                                                    float y) {
    ItemButtonLightScale* button = ItemButtonLightScale::create(picture, Size(kOfferWidth, 120), style, textKey);
    if (button == nullptr) return nullptr;
    button->setPosition(Stage::shared().visibleSize().width / 2, y);
    bottomHolder->addChild(button);
    return button;
}

void GamePlayResult::addContinueButton(float y) {
    ItemButtonLightScale* button = addMainButton("ui/global/btn_0_0.png", "ui_btn_result_0", "btn_play_continue", y);
    if (button == nullptr) return;
    OverlayPage::addShiningIcon(button, button, "ui/global/icon_bucket.png", Vec2(88, 60));
    OverlayPage::addShiningIcon(button, button, "ui/global/icon_ball.png", Vec2(480, 60));
    button->setReleasedCallback([this] { doContinue(); });
}

void GamePlayResult::addReplayButton(float y) {
    ItemButtonLightScale* button = addMainButton("ui/global/btn_0_3.png", "ui_btn_result_1", "btn_replay", y);
    if (button == nullptr) return;
    OverlayPage::addShiningIcon(button, button, "ui/gameplay/clear/icon_repeat.png", Vec2(72, 60));
    // Built by hand because it is tinted; it also has to be registered with the button to shine
    // along with it.
    if (ShiningSprite* ball = ShiningSprite::create("ui/global/icon_ball.png")) {
        ball->setColor(Rgb8(0, 180, 220));
        ball->setPosition(480, 60);
        button->addChild(ball);
        button->addShiningChild(ball);
    }
    button->setReleasedCallback([this] { doRestart(); });
}

// Takes the replay button's place on a failed skin level until the video has been watched.
void GamePlayResult::addUnlockButton(float y) {
    ItemButtonLightScale* button = ItemButtonLightScale::create("ui/global/btn_0_1.png", Size(kOfferWidth, 120),
                                                                "ui_btn_result_2", "btn_unlock");
    if (button == nullptr) return;
    button->setPosition(Stage::shared().visibleSize().width / 2, y);
    bottomHolder->addChild(button);
    OverlayPage::addShiningIcon(button, button, "ui/global/icon_ad.png", Vec2(72, 60));
    // Moves the caption 30 to the right of the button's middle (290), clear of the video icon at
    // the left.
    if (SmartLabel* caption = button->getLabel()) caption->setPositionX(320);
    button->startShining(6);
    button->setCanceledCallback([button] { button->startShining(6); });
    button->setReleasedCallback([this] { doUnlockTemporary(); });
}

// The start and failed views both place this at 268, the height activeFreeShield passes to
// flyReward. Move one and the reward no longer takes off from its button.
void GamePlayResult::addFreeShieldButton(float y) {
    ItemButtonLightScale* button = ItemButtonLightScale::create("ui/global/btn_0_1.png", Size(kOfferWidth, 96),
                                                                "ui_btn_result_2", "btn_free_shield");
    if (button == nullptr) return;
    button->setPosition(Stage::shared().visibleSize().width / 2, y);
    bottomHolder->addChild(button);
    OverlayPage::addShiningIcon(button, button, "ui/gameplay/clear/icon_shield.png", Vec2(48, 48));
    OverlayPage::addShiningIcon(button, button, "ui/global/icon_ad.png", Vec2(524, 48));
    OverlayPage::addCountMark(button, "+1");
    const int freeShields = UserPropertyData::getInstance()->freeShield.getValue();
    // With no free shields left the button stays visible but locked, with another caption and
    // neither badge nor release action.
    if (freeShields <= 0) {
        button->lockButton();
        if (SmartLabel* caption = button->getLabel()) caption->setText("video_tomorrow");
        return;
    }
    if (ShiningSprite* badge = ShiningSprite::create("ui/global/btn_tip.png")) {
        // The upper right corner of the 580 by 96 button, where the badge shows how many offers
        // remain.
        badge->setPosition(kOfferWidth, 96);
        button->addChild(badge);
        button->addShiningChild(badge);
        if (SmartLabel* count = SmartLabel::create("ui_tip_num_0", "")) {
            count->viewNumber(freeShields, "");
            count->setPosition(24, 24);
            badge->addChild(count);
            badge->addShiningChild(count);
        }
    }
    button->setReleasedCallback([this] { activeFreeShield(); });
}

// Unlike the shield offer it has no counter, so it is never locked. Its height of 396 in the poor
// view must match the one in activeFreeKey.
void GamePlayResult::addFreeKeyButton(float y) {
    ItemButtonLightScale* button = ItemButtonLightScale::create("ui/global/btn_0_1.png", Size(kOfferWidth, 96),
                                                                "ui_btn_result_2", "btn_free_heart");
    if (button == nullptr) return;
    button->setPosition(Stage::shared().visibleSize().width / 2, y);
    bottomHolder->addChild(button);
    OverlayPage::addShiningIcon(button, button, "ui/gameplay/clear/icon_key.png", Vec2(48, 48));
    OverlayPage::addShiningIcon(button, button, "ui/global/icon_ad.png", Vec2(524, 48));
    OverlayPage::addCountMark(button, "+1");
    button->setReleasedCallback([this] { activeFreeKey(); });
}

// Reaching the goal isn't enough on a skin level: with 4 of 5 items collected the failed view is
// shown instead. The test comes before bottomView is set, so that viewBottomFailed records itself.
void GamePlayResult::viewBottomClear() {
    const GamePlayScene::GameResult& result = GamePlayScene::gameResult;
    if (isSkinLevel() && result.collected < result.total) {
        viewBottomFailed();
        return;
    }
    bottomView = &GamePlayResult::viewBottomClear;
    bottomHolder->removeAllChildren(true);
    addContinueButton(128);
    addReplayButton(280);
}

// Offers either the unlock video or a replay, never both. The unlock needs a skin level whose
// record exists, isn't unlocked by video yet and still lacks items; in any other case the replay
// button appears. After the video, doUnlockTemporary calls this again and the replay button takes
// the slot.
void GamePlayResult::viewBottomFailed() {
    bottomView = &GamePlayResult::viewBottomFailed;
    LevelPlayData* record = LevelData::getInstance()->getLevelData(sceneLevel());
    bottomHolder->removeAllChildren(true);
    if (isSkinLevel() && record != nullptr && !record->unlockedByVideo && record->collectCurrent < record->collectMax)
        addUnlockButton(128);
    else
        addReplayButton(128);
    addFreeShieldButton(268);
    if (isSkinLevel()) {
        if (SmartLabel* note = SmartLabel::create("ui_btn_result_4_skin", "skin_play_failed")) {
            note->setPosition(Stage::shared().visibleSize().width / 2, 516);
            bottomHolder->addChild(note);
            note->startShining(3);
        }
    }
}

// Has no start button, since there is no ball to play with. When the clock above runs out,
// ballTimerStep replaces this view with the start view.
void GamePlayResult::viewBottomPoor() {
    bottomView = &GamePlayResult::viewBottomPoor;
    bottomHolder->removeAllChildren(true);
    addFreeKeyButton(396);
}

// Like the clear view, but with the rewards and the offer to double them. A skin level shows the
// new skin in flight instead and has no doubling. Missing items on a skin level lead to the failed
// view, as in viewBottomClear.
void GamePlayResult::viewBottomFirst() {
    const GamePlayScene::GameResult& result = GamePlayScene::gameResult;
    if (isSkinLevel() && result.collected < result.total) {
        viewBottomFailed();
        return;
    }
    bottomView = &GamePlayResult::viewBottomFirst;
    bottomHolder->removeAllChildren(true);
    addContinueButton(128);
    const float width = Stage::shared().visibleSize().width;
    if (isSkinLevel()) {
        if (SmartLabel* note = SmartLabel::create("ui_btn_result_2_skin", "skin_play_clear")) {
            note->setPosition(width / 2, 280);
            note->setTextColor(Rgba8(240, 160, 0, 255));
            bottomHolder->addChild(note);
            note->startShining(3);
        }
        // The cast relies on isSkinLevel() having just confirmed the level's kind.
        const int skinId = static_cast<InfoLevelS*>(sceneLevel())->skin;
        // An unknown skin id or a missing animation just leaves the space empty.
        if (auto* skin = static_cast<InfoBallSkin*>(BallSkinPool::getInstance()->findUnit(skinId))) {
            if (FrameAnimation* fly = FrameAnimation::create(skin->getAnimNameFly())) {
                fly->setPosition(width / 2, 440);
                bottomHolder->addChild(fly);
                fly->playAnimationLoop(0);
            }
        }
        return;
    }
    // May be null, so the reward panels below are still built and only their link to its shine is
    // dropped.
    ItemButtonLightScale* doubled =
        addMainButton("ui/global/btn_0_1.png", "ui_btn_result_0", "btn_double_reword", 280);
    if (doubled != nullptr) {
        if (SmartLabel* caption = doubled->getLabel()) caption->setPositionX(306);
        OverlayPage::addShiningIcon(doubled, doubled, "ui/global/icon_ad.png", Vec2(72, 60));
        doubled->startShining(6);
        doubled->setCanceledCallback([doubled] { doubled->startShining(6); });
        doubled->setReleasedCallback([this] { activeDoubleAward(); });
    }
    struct Reward {
        int amount;
        const char* icon;
    };
    std::vector<Reward> rewards;
    // Amounts of zero or less get no panel, which leaves between none and three.
    if (result.reward0 > 0) rewards.push_back({result.reward0, "ui/gameplay/clear/icon_ball.png"});
    if (result.reward1 > 0) rewards.push_back({result.reward1, "ui/gameplay/clear/icon_shield.png"});
    if (result.reward2 > 0) rewards.push_back({result.reward2, "ui/gameplay/clear/icon_key.png"});
    const std::size_t n = rewards.size();
    // Centres the row for its size. On a width of 720, one panel stands at 360, two at 264 and
    // 456, and three at 200, 360 and 520. activeDoubleAward repeats this sum so that its icons
    // start on the panels; change both together.
    const float first = n == 1 ? width / 2 : n == 2 ? width / 2 - 96 : width / 2 - 160;
    const float step = n == 2 ? 192.0f : 160.0f;
    for (std::size_t i = 0; i < n; ++i) {
        ShiningSprite* panel = ShiningSprite::create("ui/gameplay/clear/reward_back.png");
        if (panel == nullptr) continue;
        panel->setPosition(first + step * static_cast<float>(i), 440);
        bottomHolder->addChild(panel);
        if (doubled != nullptr) doubled->addShiningChild(panel);
        OverlayPage::addShiningIcon(panel, panel, rewards[i].icon, Vec2(48, 60));
        if (SmartLabel* amount = SmartLabel::create("ui_reward_num_0", "")) {
            amount->setString("+" + std::to_string(rewards[i].amount));
            amount->setAnchorPoint({1.0f, 0.0f});
            amount->setPosition(96, 12);
            panel->addChild(amount);
        }
    }
}

// Starts the flight at the button's left icon: on a width of 720 that is (720 - 580) / 2 + 48 =
// 118. The shield label is refreshed in the flight's callback and only when showShields is set.
void GamePlayResult::flyReward(const char* picture, float height, bool showShields) {
    const float width = Stage::shared().visibleSize().width;
    OverlayPage::flyIcon(this, picture, Vec2((width - kOfferWidth) / 2 + 48, height), 1.0f, [this, showShields] {
        if (showShields) updateItems();
    });
}

// Trades one free offer for one shield once the video has earned its award. The counts are changed
// and saved before the view is rebuilt, because addFreeShieldButton reads them again: when the
// last offer goes from 1 to 0, the new button comes up locked.
void GamePlayResult::activeFreeShield() {
    OverlayPage::VideoOffer offer;
    offer.button = "Result_FreeShield";
    offer.video = "Free shield";
    offer.beforeReadyTest = [] { logTryVideo("result_shield"); };
    offer.onAward = [this] {
        UserPropertyData* player = UserPropertyData::getInstance();
        player->freeShield.changeValue(-1);
        player->addItem(2, 1);
        player->saveData();
        // The flight is given the page and not bottomHolder, which the next line empties.
        flyReward("ui/gameplay/clear/icon_shield.png", 268, true);
        // Rebuilds whichever view was up, since the offer appears in both the start and the failed
        // view.
        if (bottomView != nullptr) (this->*bottomView)();
        logVideo("result_shield");
    };
    // The listener's address serves only as the key for the polling step, so each offer needs one
    // of its own.
    OverlayPage::startVideoOffer(this, touchBlocker, Ticker::memberKey(&GamePlayResult::freeShieldListener), offer);
}

// Follows the shield offer, but uses up no counter, so it can be taken again. The flight passes
// false because the shield count hasn't changed.
void GamePlayResult::activeFreeKey() {
    OverlayPage::VideoOffer offer;
    offer.button = "Result_FreeKey";
    offer.video = "Free Key";
    offer.beforeReadyTest = [] { logTryVideo("result_Key"); };
    offer.onAward = [this] {
        UserPropertyData* player = UserPropertyData::getInstance();
        player->addItem(5, 1);
        player->saveData();
        flyReward("ui/gameplay/clear/icon_key.png", 396, false);
        if (bottomView != nullptr) (this->*bottomView)();
        logVideo("result_Key");
    };
    OverlayPage::startVideoOffer(this, touchBlocker, Ticker::memberKey(&GamePlayResult::freeKeyListener), offer);
}

// Marks the level's record as unlocked and counts the video. The save comes before the redraw, and
// viewBottomFailed is called directly because the unlock button exists only in that view.
void GamePlayResult::doUnlockTemporary() {
    OverlayPage::VideoOffer offer;
    offer.button = "Result_Level_unlock";
    offer.video = "Level unlock";
    offer.onAward = [this] {
        if (LevelPlayData* record = LevelData::getInstance()->getLevelData(sceneLevel())) {
            record->unlockedByVideo = true;
            record->lookAdsNumber += 1;
        }
        LevelData::getInstance()->saveData();
        viewBottomFailed();
    };
    OverlayPage::startVideoOffer(this, touchBlocker, Ticker::memberKey(&GamePlayResult::unlockTemporaryListener),
                                 offer);
}

// One free offer gives two of item 1. As with the shield, saving comes before the view is rebuilt.
void GamePlayResult::activeFreeHeart() {
    OverlayPage::VideoOffer offer;
    offer.button = "Result_FreeHeart";
    offer.video = "Free heart";
    offer.beforeReadyTest = [] { logTryVideo("result_heart"); };
    offer.onAward = [this] {
        UserPropertyData* player = UserPropertyData::getInstance();
        player->freeHeart.changeValue(-1);
        player->addItem(1, 2);
        player->saveData();
        flyReward("ui/gameplay/clear/icon_heart.png", 396, false);
        if (bottomView != nullptr) (this->*bottomView)();
        logVideo("result_heart");
    };
    OverlayPage::startVideoOffer(this, touchBlocker, Ticker::memberKey(&GamePlayResult::freeHeartListener), offer);
}

// Stops the clock step for the length of the offer, so the view can't switch to the start view
// under the video. atEnd schedules it again; as the step reads the remaining time afresh, the
// pause costs the player nothing.
void GamePlayResult::poorAddBall() {
    unschedule(&GamePlayResult::ballTimerStep);
    OverlayPage::VideoOffer offer;
    offer.button = "Result_AddBall";
    offer.video = "Ball recovery";
    offer.beforeReadyTest = [] { logTryVideo("result_poor"); };
    offer.atEnd = [this] { schedule(&GamePlayResult::ballTimerStep); };
    offer.onAward = [this] {
        UserPropertyData* player = UserPropertyData::getInstance();
        // Adds five balls only to a count of zero or more; a negative count is left as it is.
        if (player->ball.getValue() >= 0) {
            player->ball.grantValue(5);
            player->saveData();
            updateItems();
        }
        logVideo("result_poor");
    };
    OverlayPage::startVideoOffer(this, touchBlocker, Ticker::memberKey(&GamePlayResult::poorAddBallListenter), offer);
}

// Gives the same rewards a second time and sets gotDoubleReward. It ends in the clear view, which
// has no doubling button, so the offer can't be taken twice from this page.
void GamePlayResult::activeDoubleAward() {
    OverlayPage::VideoOffer offer;
    offer.button = "Result_DoubleAward";
    offer.video = "Double reward";
    offer.onAward = [this] {
        const GamePlayScene::GameResult& result = GamePlayScene::gameResult;
        GamePlayScene::gotDoubleReward = true;
        UserPropertyData* player = UserPropertyData::getInstance();
        player->addItem(0, result.reward0);
        player->addItem(2, result.reward1);
        player->addItem(5, result.reward2);
        player->saveData();
        const float width = Stage::shared().visibleSize().width;
        // Each comparison counts as 0 or 1, so n is the number of panels that viewBottomFirst
        // showed.
        const int n = (result.reward0 > 0) + (result.reward1 > 0) + (result.reward2 > 0);
        const float first = n == 1 ? width / 2 : n == 2 ? width / 2 - 96 : width / 2 - 160;
        const float step = n == 2 ? 192.0f : 160.0f;
        float x = first;
        // x moves on only for rewards that were shown, keeping icons and panels aligned. With no
        // balls but a shield and a key on a width of 720, the shield starts at 264 and the key at
        // 456.
        if (result.reward0 > 0) {
            OverlayPage::addShiningIcon(this, nullptr, "ui/gameplay/clear/icon_ball.png", Vec2(x, 440), 5);
            x += step;
        }
        if (result.reward1 > 0) {
            OverlayPage::flyIcon(this, "ui/gameplay/clear/icon_shield.png", Vec2(x, 440), 1.0f,
                                 [this] { updateItems(); });
            x += step;
        }
        if (result.reward2 > 0) OverlayPage::flyIcon(this, "ui/gameplay/clear/icon_key.png", Vec2(x, 440), 1.0f, nullptr);
        viewBottomClear();
        logVideo("double");
    };
    OverlayPage::startVideoOffer(this, touchBlocker, Ticker::memberKey(&GamePlayResult::doubleAwardListener), offer);
}

// The offers poll through the shared video step scheduled under these keys.
void GamePlayResult::freeShieldListener(float) {}
void GamePlayResult::freeKeyListener(float) {}
void GamePlayResult::unlockTemporaryListener(float) {}
void GamePlayResult::freeHeartListener(float) {}
void GamePlayResult::poorAddBallListenter(float) {}
void GamePlayResult::doubleAwardListener(float) {}

// Touches are blocked first, so nothing can be tapped while the frame swings out to the right. The
// callback captures only the flag and looks the scene up again, so it depends neither on this page
// nor on the scene still being there.
void GamePlayResult::leave(bool restart) {
    if (touchBlocker != nullptr) touchBlocker->setEnabled(true);
    const Size visible = Stage::shared().visibleSize();
    OverlayPage::swingOut(frameNode, Vec2(visible.width, 0), [restart] {
        if (GamePlayScene::instance == nullptr) return;
        if (restart)
            GamePlayScene::instance->reloadCurrentGame(true);
        else
            GamePlayScene::instance->exitGameToMenu();
    });
}

void GamePlayResult::doRestart() {
    if (dimLayer != nullptr) {
        // Drops the entry fade if it is still running; otherwise two fades would pull at the same
        // opacity.
        dimLayer->stopAllActions();
        // Full opacity hides the scene while the level is reloaded.
        dimLayer->runAction(Tween::fadeTo(0.4f, 255));
    }
    leave(true);
}

// The menu button and doContinue both leave this way. The dim layer fades out while a fresh black
// layer fades in, both behind the frame, so the screen goes black as the page swings away.
void GamePlayResult::doExit() {
    if (dimLayer != nullptr) {
        dimLayer->stopAllActions();
        dimLayer->runAction(Tween::fadeTo(0.4f, 0));
    }
    leave(false);
    const Size visible = Stage::shared().visibleSize();
    if (ColorLayer* black = ColorLayer::create(Rgba8(0, 0, 0, 0), visible.width, visible.height)) {
        addChild(black, -10);
        black->runAction(Tween::fadeTo(0.4f, 255));
    }
}

// Leaves just as the menu button does, and only this flag tells the two apart. It must be set
// before the exit, because the swing's callback goes on to the menu.
void GamePlayResult::doContinue() {
    GamePlayCache::continueNextLevel = true;
    doExit();
}
