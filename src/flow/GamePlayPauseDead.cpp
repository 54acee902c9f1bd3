/*
 * Shows the page after a death and ends it with one of two calls on the gameplay scene,
 * resumeGameRevive() or failGameView(). showPause() builds the board off screen, init() slides it
 * in, and both ways out go through leave(). The lower part has two faces in one holder: a revive
 * button while lives remain, and a video offer when there are none, whose award switches to the
 * first. livesLabel is shared too: it shows the lives at first and the countdown once
 * countDownStep() runs, so activeFreeHeart() blanks it when it stops the countdown.
 */
#include "flow/GamePlayPauseDead.h"

#include "data/LevelPlayData.h"
#include "data/UserPropertyData.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Tween.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Stage.h"
#include "flow/GamePlayScene.h"
#include "flow/OverlayPage.h"
#include "platform/SdkStatistics.h"
#include "ui/ItemButtonLight.h"
#include "ui/ItemButtonLightScale.h"
#include "ui/ShiningS9Sprite.h"
#include "ui/ShiningSprite.h"
#include "ui/SmartLabel.h"

using namespace brisk;

namespace {

// Returns null when the label cannot be made, so a result that is kept has to be tested before
// use.
SmartLabel* addLabel(Node* parent, const char* style, const char* key, const Vec2& position, int z = 0) {
    SmartLabel* label = SmartLabel::create(style, key);
    if (label == nullptr) return nullptr;
    label->setPosition(position);
    parent->addChild(label, z);
    return label;
}

int lives() { return UserPropertyData::getInstance()->lives.getValue(); }

}  // namespace

GamePlayPauseDead* GamePlayPauseDead::create() { return createInitialised<GamePlayPauseDead>(); }

bool GamePlayPauseDead::init() {
    if (!Node::init()) return false;
    touchBlocker = OverlayPage::addTouchBlocker(this);
    showPause();
    if (board != nullptr) {
        const Size visible = Stage::shared().visibleSize();
        TouchListener* blocker = touchBlocker;
        // The slide starts from where showPause() put the board, so it has to follow that call.
        // Touches stay blocked until the board is at rest.
        OverlayPage::swingIn(board, Vec2(visible.width / 2, visible.height / 2), [this, blocker] {
            runResultView();
            if (blocker != nullptr) blocker->setEnabled(false);
        });
    }
    return true;
}

void GamePlayPauseDead::onExit() {
    OverlayPage::removeTouchBlocker(touchBlocker);
    Node::onExit();
}

void GamePlayPauseDead::showPause() {
    const Size visible = Stage::shared().visibleSize();
    countdown = kCountdownStart;
    // Children of the board are placed in its own 680 by 680 space, where an x of 340 is the
    // middle.
    board = ShiningS9Sprite::create("ui/global/board_0.png", Size(680, 680), Rect(64, 64, 32, 32));
    if (board == nullptr) return;
    bottom = Node::create();
    board->addChild(bottom);
    // A revive costs a life, so with none left the page offers the video in its place.
    if (lives() != 0)
        viewBottomRevive();
    else
        viewBottomPoor();
    // For a width of 720 the centre is at -360, and the board, reaching 340 to each side, ends at
    // -20, just out of sight.
    board->setPosition(-visible.width / 2, visible.height / 2);
    addChild(board, -1);

    if (ItemButtonLight* close = ItemButtonLight::create("ui/gameplay/dead/btn_exit.png")) {
        close->setPosition(600, 600);
        close->setReleasedCallback([this] { doRestart(); });
        board->addChild(close);
    }
    OverlayPage::addShiningIcon(board, nullptr, "ui/gameplay/dead/line_0.png", Vec2(340, 212));
    addLabel(board, "ui_revive_tip_0", "ui_revive_tip_0", Vec2(340, 234));
    OverlayPage::addShiningIcon(board, nullptr, "ui/gameplay/dead/bluebox.png", Vec2(340, 328));
    // Made with an empty key and handed to checkNextCheckPoint() below, so it has to exist before
    // that call.
    tipLabel = addLabel(board, "ui_revive_tip_1", "", Vec2(340, 356));
    distanceLabel = addLabel(board, "ui_revive_tip_2", "", Vec2(340, 300));

    if (GamePlayScene::instance != nullptr && distanceLabel != nullptr) {
        const int distance = GamePlayScene::instance->checkNextCheckPoint(tipLabel);
        distanceLabel->setString(std::to_string(distance) + "%");
    }

    heartPicture = ShiningSprite::create("ui/chest/chest_reward_1.png");
    if (heartPicture != nullptr) {
        heartPicture->setPosition(340, 512);
        board->addChild(heartPicture);
        // A child of the heart, so it grows and shrinks with it in countDownStep(). Without the
        // heart picture livesLabel stays null, which is why its users test it.
        livesLabel = addLabel(heartPicture, "ui_new_time_1", "", Vec2(60, 66), 1);
        if (livesLabel != nullptr) livesLabel->viewNumber(lives(), "");
    }
}

// Clears the holder first, because it also takes the place of the video offer after an award.
void GamePlayPauseDead::viewBottomRevive() {
    bottom->removeAllChildren(true);
    ItemButtonLightScale* revive = ItemButtonLightScale::create("ui/global/btn_0_1.png", Size(420, 96),
                                                                "ui_btn_revive_0", "btn_revive_continue");
    if (revive == nullptr) return;
    revive->setPosition(340, 128);
    revive->setReleasedCallback([this] { doRevive(); });
    OverlayPage::addShiningIcon(revive, revive, "ui/global/icon_heart.png", Vec2(72, 48), 1);
    // Moved right of the button's middle at 210 to leave room for the heart at 72.
    if (SmartLabel* caption = revive->getLabel()) caption->setPositionX(258);
    // The price shown has to match the change of -1 in doRevive().
    if (SmartLabel* cost = addLabel(revive, "ui_btn_revive_num_0", "", Vec2(72, 50), 2)) cost->viewNumber(-1, "");
    bottom->addChild(revive);
}

void GamePlayPauseDead::viewBottomPoor() {
    bottom->removeAllChildren(true);
    ItemButtonLightScale* video =
        ItemButtonLightScale::create("ui/global/btn_0_1.png", Size(520, 96), "ui_btn_result_4", "revive_add_3");
    if (video == nullptr) return;
    video->setPosition(340, 128);
    video->setReleasedCallback([this] { activeFreeHeart(); });
    OverlayPage::addShiningIcon(video, video, "ui/gameplay/clear/icon_heart.png", Vec2(48, 48));
    OverlayPage::addShiningIcon(video, video, "ui/global/icon_ad.png", Vec2(464, 48));
    // Has to match the three lives granted in activeFreeHeart().
    OverlayPage::addCountMark(video, "+3");
    bottom->addChild(video);
}

void GamePlayPauseDead::activeFreeHeart() {
    OverlayPage::VideoOffer offer;
    offer.button = "Dead_FreeHeart";
    offer.video = "Free heart";
    // Stops the countdown before the video is tried; otherwise a step could reach zero and give up
    // while the player is taking the offer.
    offer.beforeReadyTest = [this] {
        unschedule(&GamePlayPauseDead::countDownStep);
        if (livesLabel != nullptr) livesLabel->setString("");
    };
    offer.atEnd = [this] {
        unschedule(&GamePlayPauseDead::countDownStep);
        if (livesLabel != nullptr) livesLabel->setString("");
        // Set back to the start value, so a later countdown begins at 6 and not where this one
        // stopped.
        countdown = kCountdownStart;
    };
    offer.onAward = [this] {
        UserPropertyData* player = UserPropertyData::getInstance();
        // Granted before the view is rebuilt and the value read back, so the label counts from 0
        // up to the new number of lives, in 0.2 seconds.
        player->lives.grantValue(3);
        viewBottomRevive();
        if (livesLabel != nullptr) livesLabel->runNumberView(0, player->lives.getValue(), 0.2f, "");
        player->saveData();
        if (GamePlayScene::instance != nullptr) {
            if (LevelPlayData* record = GamePlayScene::instance->getPlayingData())
                record->logEventVideo("revive", SdkStatistics::emptyMap);
        }
    };
    OverlayPage::startVideoOffer(this, touchBlocker, Ticker::memberKey(&GamePlayPauseDead::freeHeartListener), offer);
}

// The offer polls through the shared video step scheduled under this key.
void GamePlayPauseDead::freeHeartListener(float) {}

// The countdown stops first, so that no late step can call doRestart() during the slide, and the
// blocker then shuts out a second press. What the scene does next waits for the end of the slide.
void GamePlayPauseDead::leave(bool revive) {
    unschedule(&GamePlayPauseDead::countDownStep);
    if (touchBlocker != nullptr) touchBlocker->setEnabled(true);
    if (board == nullptr) return;
    const Size visible = Stage::shared().visibleSize();
    // Goes as far to the right as it came in from the left: for a width of 720 the centre moves
    // from 360 to 1080, which puts the board's left edge at 740.
    OverlayPage::swingOut(board, Vec2(1.5f * visible.width, visible.height / 2), [revive] {
        if (GamePlayScene::instance == nullptr) return;
        if (revive)
            GamePlayScene::instance->resumeGameRevive();
        else
            GamePlayScene::instance->failGameView();
    });
}

void GamePlayPauseDead::doRevive() {
    if (livesLabel != nullptr) livesLabel->setString("");
    leave(true);
    UserPropertyData* player = UserPropertyData::getInstance();
    // The life is taken at once, while the revive itself waits for the slide to end. The test
    // keeps the count from falling below zero.
    if (player->lives.getValue() > 0) {
        player->lives.changeValue(-1);
        viewBottomRevive();
    }
}

void GamePlayPauseDead::doRestart() { leave(false); }

// Lowers the number before showing it: from 6, the calls show 5, 4, 3, 2, 1 and 0, and the sixth
// gives up.
void GamePlayPauseDead::countDownStep(float) {
    --countdown;
    if (livesLabel != nullptr) livesLabel->viewNumber(countdown, "");
    if (heartPicture != nullptr) {
        heartPicture->sharkOnce(0.24f, 1.6f);
        // The tween starts from the scale set here, so each step is one beat from 1.44 back to 1
        // over 0.8 seconds.
        heartPicture->setScale(1.44f);
        heartPicture->runAction(Ease::sineOut(Tween::scaleTo(0.8f, 1.0f)));
    }
    if (countdown < 1) doRestart();
}
