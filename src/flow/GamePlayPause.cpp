/*
 * Runs the pause page: a board that slides in over the game, holds the menu, continue and
 * free-shield buttons, and slides out before the game resumes or is left. init() adds the touch
 * blocker first, because showPause() calls buildBoard(), which hands that blocker to the slide-in.
 * A derived page can fill the same board with its own contents and keep the way out through
 * doContinue(). The video offers change the player's data in their award step, save it, and then
 * have viewBottom() rebuild the offer from the new values.
 */
#include "flow/GamePlayPause.h"

#include "data/LevelPlayData.h"
#include "data/UserPropertyData.h"
#include "engine/actions/Tween.h"
#include "engine/input/TouchListener.h"
#include "engine/render/ColorLayer.h"
#include "engine/scene/Stage.h"
#include "flow/GamePlayScene.h"
#include "flow/OverlayPage.h"
#include "platform/SdkStatistics.h"
#include "ui/ItemButtonLight.h"
#include "ui/ItemButtonLightScale.h"
#include "ui/ShiningSprite.h"
#include "ui/SmartLabel.h"

using namespace brisk;

namespace {

// Shared by the offer button and flyReward(), which works out from it where the button's left edge
// lies.
constexpr float kOfferButtonWidth = 580.0f;

// Null when there is no gameplay scene; the two log helpers then drop their event.
LevelPlayData* playRecord() {
    return GamePlayScene::instance != nullptr ? GamePlayScene::instance->getPlayingData() : nullptr;
}

void logVideo(const char* scene) {
    if (LevelPlayData* record = playRecord()) record->logEventVideo(scene, SdkStatistics::emptyMap);
}

void logTryVideo(const char* scene) {
    if (LevelPlayData* record = playRecord()) record->logEventTryVideo(scene, SdkStatistics::emptyMap);
}

}  // namespace

GamePlayPause* GamePlayPause::create() { return createInitialised<GamePlayPause>(); }

bool GamePlayPause::init() {
    if (!Node::init()) return false;
    touchBlocker = OverlayPage::addTouchBlocker(this);
    // A virtual call: the object is fully constructed by now, so a derived page's own showPause()
    // runs here.
    showPause();
    return true;
}

void GamePlayPause::onExit() {
    OverlayPage::removeTouchBlocker(touchBlocker);
    Node::onExit();
}

void GamePlayPause::buildBoard() {
    const Size visible = Stage::shared().visibleSize();
    board = Node::create();
    // Starts one screen width to the left and comes to rest at (0, 0), so children of the board
    // can be placed in plain screen coordinates.
    board->setPosition(-visible.width, 0);
    addChild(board, -1);
    // The blocker stays on until the slide ends, which keeps a button from being pressed while the
    // board still moves.
    TouchListener* blocker = touchBlocker;
    OverlayPage::swingIn(board, Vec2(0, 0), [blocker] {
        if (blocker != nullptr) blocker->setEnabled(false);
    });
}

void GamePlayPause::showPause() {
    const Size visible = Stage::shared().visibleSize();
    buildBoard();
    // A holder of its own, so that viewBottom() can clear the offer and leave the title and the
    // other buttons alone.
    bottom = Node::create();
    board->addChild(bottom);

    if (ShiningSprite* title = ShiningSprite::create("ui/gameplay/pause/paused.png")) {
        title->setAnchorPoint({0.5f, 0.0f});
        title->setPosition(visible.width / 2, visible.height / 2 + 128);
        board->addChild(title);
    }
    if (ItemButtonLight* menu = ItemButtonLight::create("ui/global/btn_menu.png")) {
        menu->setPosition(48, visible.height - 48);
        menu->setReleasedCallback([this] { doExit(); });
        board->addChild(menu);
    }
    if (ItemButtonLightScale* resume = ItemButtonLightScale::create("ui/global/btn_0_0.png", Size(580, 120),
                                                                    "ui_btn_result_0", "btn_play_continue")) {
        resume->setPosition(visible.width / 2, 192);
        resume->setReleasedCallback([this] { doContinue(); });
        OverlayPage::addShiningIcon(resume, resume, "ui/global/icon_bucket.png", Vec2(88, 60));
        OverlayPage::addShiningIcon(resume, resume, "ui/global/icon_ball.png", Vec2(480, 60));
        board->addChild(resume);
    }
    viewBottom();
}

// Builds the offer afresh from freeShield, so it has to run after the count has changed: with 1
// left, an award lowers it to 0 and the button comes back locked. It clears whatever bottom points
// to, so a derived page that keeps its whole panel there must not call it.
void GamePlayPause::viewBottom() {
    if (bottom == nullptr) return;
    const Size visible = Stage::shared().visibleSize();
    bottom->removeAllChildren(true);
    ItemButtonLightScale* offer = ItemButtonLightScale::create("ui/global/btn_0_1.png", Size(kOfferButtonWidth, 96),
                                                               "ui_btn_result_2", "btn_free_shield");
    if (offer == nullptr) return;
    offer->setPosition(visible.width / 2, 332);
    bottom->addChild(offer);
    OverlayPage::addShiningIcon(offer, offer, "ui/gameplay/clear/icon_shield.png", Vec2(48, 48));
    OverlayPage::addShiningIcon(offer, offer, "ui/global/icon_ad.png", Vec2(524, 48));
    OverlayPage::addCountMark(offer, "+1");

    const int freeShields = UserPropertyData::getInstance()->freeShield.getValue();
    if (freeShields < 1) {
        offer->lockButton();
        if (SmartLabel* caption = offer->getLabel()) caption->setText("video_tomorrow");
        return;
    }
    if (ShiningSprite* badge = ShiningSprite::create("ui/global/btn_tip.png")) {
        // The top right corner of the 580 by 96 button.
        badge->setPosition(kOfferButtonWidth, 96);
        offer->addChild(badge);
        offer->addShiningChild(badge);
        if (SmartLabel* count = SmartLabel::create("ui_tip_num_0", "")) {
            count->viewNumber(freeShields, "");
            count->setPosition(24, 24);
            badge->addChild(count);
            badge->addShiningChild(count);
        }
    }
    offer->setReleasedCallback([this] { activeFreeShield(); });
}

// Starts the flight at the offer's icon. The button is centred, so its left edge is at (width -
// 580) / 2 and the icon 48 further in: 70 + 48 = 118 for a width of 720. The caller gives the
// height, which is 332 for the shield button.
void GamePlayPause::flyReward(const char* picture, float height, float scale) {
    const Size visible = Stage::shared().visibleSize();
    OverlayPage::flyIcon(this, picture, Vec2((visible.width - kOfferButtonWidth) / 2 + 48, height), scale, nullptr);
}

void GamePlayPause::activeFreeShield() {
    OverlayPage::VideoOffer offer;
    offer.button = "Pause_FreeShield";
    offer.video = "Free shield";
    offer.whenNotReady = [] { logTryVideo("pause_shield"); };
    offer.onAward = [this] {
        UserPropertyData* player = UserPropertyData::getInstance();
        // The count and the item change together before the one save, and both before
        // viewBottom(), which reads the count to decide whether the button is locked.
        player->freeShield.changeValue(-1);
        player->addItem(2, 1);
        player->saveData();
        viewBottom();
        flyReward("ui/gameplay/clear/icon_shield.png", 332);
        logVideo("pause_shield");
    };
    OverlayPage::startVideoOffer(this, touchBlocker, Ticker::memberKey(&GamePlayPause::freeShieldListener), offer);
}

void GamePlayPause::activeFreeHeart() {
    OverlayPage::VideoOffer offer;
    offer.button = "Pause_FreeHeart";
    offer.video = "Free heart";
    offer.whenNotReady = [] { logTryVideo("pause_heart"); };
    offer.onAward = [this] {
        UserPropertyData* player = UserPropertyData::getInstance();
        // One use of freeHeart gives two of item 1, where the shield offer trades one for one.
        player->freeHeart.changeValue(-1);
        player->addItem(1, 2);
        player->saveData();
        viewBottom();
        flyReward("ui/chest/chest_bg_1.png", 460, 0.25f);
        logVideo("pause_heart");
    };
    OverlayPage::startVideoOffer(this, touchBlocker, Ticker::memberKey(&GamePlayPause::freeHeartListener), offer);
    // Whether the offer got under way is read from its own key: the event is logged only if the
    // poll is scheduled under it.
    if (isScheduled(&GamePlayPause::freeHeartListener)) logVideo("level_try_video");
}

void GamePlayPause::activeFreeKey() {
    // Logged before the offer starts, so the event does not depend on a video being ready; the
    // shield and heart offers log theirs from whenNotReady. The award below lowers no free count
    // either.
    logTryVideo("Pause_Key");
    OverlayPage::VideoOffer offer;
    offer.button = "Pause_FreeKey";
    offer.video = "Free Key";
    offer.onAward = [this] {
        UserPropertyData* player = UserPropertyData::getInstance();
        player->addItem(5, 1);
        player->saveData();
        viewBottom();
        flyReward("ui/gameplay/clear/icon_key.png", 460);
        logVideo("pause_key");
    };
    OverlayPage::startVideoOffer(this, touchBlocker, Ticker::memberKey(&GamePlayPause::freeKeyListener), offer);
}

// The offers poll through the shared video step scheduled under these keys; the members stand for
// the keys and are not run themselves.
void GamePlayPause::freeShieldListener(float) {}
void GamePlayPause::freeHeartListener(float) {}
void GamePlayPause::freeKeyListener(float) {}

// Slides the page out to the right, runs the chosen action and then resumes the game, so that an
// effect such as a shield is in place before play goes on. The default action is an empty lambda
// and can be called without a test.
void GamePlayPause::doContinue() {
    // Blocks touches again, so that a second press during the slide cannot resume the game twice.
    if (touchBlocker != nullptr) touchBlocker->setEnabled(true);
    const Size visible = Stage::shared().visibleSize();
    // The action set now is the one that runs, even if the page changes it later.
    std::function<void()> action = continueAction;
    OverlayPage::swingOut(board, Vec2(visible.width, 0), [action] {
        action();
        if (GamePlayScene::instance != nullptr) GamePlayScene::instance->resumeGame();
    });
}

// Leaves continueAction out, since that action belongs to going on with the level.
void GamePlayPause::doExit() {
    if (touchBlocker != nullptr) touchBlocker->setEnabled(true);
    const Size visible = Stage::shared().visibleSize();
    OverlayPage::swingOut(board, Vec2(visible.width, 0), [] {
        // Looked up when the slide ends and not when the button is pressed, as the scene may have
        // changed in between.
        if (GamePlayScene::instance != nullptr) GamePlayScene::instance->exitGameToMenu();
    });
    if (ColorLayer* black = ColorLayer::create(Rgba8(0, 0, 0, 0), visible.width, visible.height)) {
        // At -10 the black layer lies behind the board at -1, so the game darkens while the board
        // slides off in front of it. The exit itself hangs on the end of the slide and happens
        // even without this layer.
        addChild(black, -10);
        black->runAction(Tween::fadeTo(OverlayPage::kSwingSeconds, 255));
    }
}
