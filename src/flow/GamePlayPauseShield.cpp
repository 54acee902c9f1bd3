/*
 * Fills the pause page's board with a shield offer: a video button, a close button and a looping
 * show in which a monster runs through a shield that breaks and returns. The slide, the touch
 * blocker and the way out come from the base class. Closing the page or touching outside the panel
 * calls doContinue() with the default empty action. An award sets continueAction first, so the
 * same way out also activates the shield before the game resumes.
 */
#include "flow/GamePlayPauseShield.h"

#include "Animate/FrameAnimation.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Instant.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Tween.h"
#include "engine/input/InputRouter.h"
#include "engine/input/TouchListener.h"
#include "engine/render/ColorLayer.h"
#include "engine/scene/Stage.h"
#include "flow/OverlayPage.h"
#include "ui/ItemButtonLight.h"
#include "ui/ItemButtonLightScale.h"
#include "ui/ShiningS9Sprite.h"
#include "ui/ShiningSprite.h"
#include "ui/SmartLabel.h"
#include "world/BallView.h"
#include "world/GamePlayCache.h"

using namespace brisk;

namespace {

const Size kPanelSize{680.0f, 640.0f};
const Rect kPanelInsets{64.0f, 64.0f, 32.0f, 32.0f};
// The inner area in the panel's own space; a touch on its border or beyond closes the offer.
const Rect kInnerArea{40.0f, 45.0f, 615.0f, 545.0f};
const Vec2 kDemoCentre{340.0f, 416.0f};
constexpr float kDemoMove = 0.8f;

}  // namespace

GamePlayPauseShield* GamePlayPauseShield::create() { return createInitialised<GamePlayPauseShield>(); }

// Converts the point into the panel's own space, so the test holds wherever the board stands.
// Inside means x between 40 and 655 and y between 45 and 590, with the limits left out: an x of
// exactly 655 is outside. Without a panel no point is inside.
bool GamePlayPauseShield::isInsidePanel(const Vec2& scenePoint) const {
    if (bottom == nullptr) return false;
    const Vec2 local = bottom->worldToNodeSpace(scenePoint);
    return local.x > kInnerArea.origin.x && local.x < kInnerArea.origin.x + kInnerArea.size.width &&
           local.y > kInnerArea.origin.y && local.y < kInnerArea.origin.y + kInnerArea.size.height;
}

void GamePlayPauseShield::showPause() {
    const Size visible = Stage::shared().visibleSize();
    // Comes first because the panel needs a board to hang on; the slide it starts carries along
    // what is added below.
    buildBoard();

    ShiningS9Sprite* panel = ShiningS9Sprite::create("ui/global/board_0.png", kPanelSize, kPanelInsets);
    if (panel == nullptr) return;
    panel->setPosition(visible.width / 2, visible.height / 2);
    board->addChild(panel);
    // isInsidePanel() measures against this node.
    bottom = panel;

    if (TouchListener* outside = TouchListener::create()) {
        outside->setSwallowTouches(true);
        outside->onBegan = [this](Touch* touch, Event*) {
            if (!isInsidePanel(touch->location())) doContinue();
            return true;
        };
        Stage::shared().inputRouter().addListener(outside, panel);
    }

    if (ItemButtonLight* close = ItemButtonLight::create("ui/gameplay/dead/btn_exit.png")) {
        close->setPosition(600, 560);
        close->setReleasedCallback([this] { doContinue(); });
        panel->addChild(close);
    }

    if (ItemButtonLightScale* video =
            ItemButtonLightScale::create("ui/global/btn_0_1.png", Size(480, 96), "ui_btn_result_2", "pause_shield")) {
        video->setPosition(340, 128);
        if (SmartLabel* caption = video->getLabel()) {
            // Anchored at its left edge, the caption grows from 24 to the right with the length of
            // its text, towards the icon at 420.
            caption->setAnchorPoint({0.0f, 0.5f});
            caption->setPositionX(24);
        }
        video->startShining(6);
        video->setCanceledCallback([video] { video->startShining(6); });
        OverlayPage::addShiningIcon(video, video, "ui/global/icon_ad.png", Vec2(420, 48));
        video->setReleasedCallback([this] { tryShield(); });
        panel->addChild(video);
    }

    if (ColorLayer* window = ColorLayer::create(Rgba8(166, 166, 166, 255), 592, 192)) {
        // With a size of 592 by 192 the window's middle is at 44 + 296 = 340 and 320 + 96 = 416,
        // which is kDemoCentre.
        window->setPosition(44, 320);
        panel->addChild(window);
    }
    if (ShiningSprite* picture = ShiningSprite::create("ui/gameplay/free_shield.png")) {
        picture->setPosition(kDemoCentre);
        panel->addChild(picture, 1);
    }
    ShiningSprite* shield = ShiningSprite::create("shield/shield.png");
    if (shield != nullptr) {
        shield->setPosition(kDemoCentre);
        // Drawn over the picture at 1 and the monster at 2, so the monster passes behind the
        // shield.
        panel->addChild(shield, 3);
        shield->startShining(3);
    }
    FrameAnimation* monster = FrameAnimation::create("monster_0");
    // The buttons are in place by now, so without the monster the offer still works and only the
    // moving show is missing.
    if (monster == nullptr) return;
    monster->playAnimationLoop(0);
    monster->setPosition(532, 416);
    panel->addChild(monster, 2);

    // Called from the actions long after showPause() has returned, so the panel pointer is
    // captured by value. Those actions run on the monster, a child of that panel.
    auto playOnPanel = [panel](FrameResource* resource) {
        if (FrameAnimation* effect = FrameAnimation::create(resource)) {
            effect->setPosition(kDemoCentre);
            panel->addChild(effect, 3);
            effect->playAnimationOnce(0);
        }
    };
    // The shield picture may be null; the effect at the centre is played even then.
    Instant* breakShield = Instant::call([shield, playOnPanel] {
        if (shield != nullptr) shield->setVisible(false);
        playOnPanel(GamePlayCache::getInstance()->animShieldBreak.get());
    });
    Instant* restoreShield = Instant::call([shield, playOnPanel] {
        if (shield != nullptr) shield->setVisible(true);
        playOnPanel(GamePlayCache::getInstance()->animShieldAppear.get());
    });
    // Each place in the sequence gets an action object of its own, so the way back has its own
    // pair.
    Instant* breakAgain = Instant::call([shield, playOnPanel] {
        if (shield != nullptr) shield->setVisible(false);
        playOnPanel(GamePlayCache::getInstance()->animShieldBreak.get());
    });
    Instant* restoreAgain = Instant::call([shield, playOnPanel] {
        if (shield != nullptr) shield->setVisible(true);
        playOnPanel(GamePlayCache::getInstance()->animShieldAppear.get());
    });
    // One round takes 4 * 0.8 = 3.2 seconds: from 532 to 340, where the shield breaks, on to 148,
    // where it returns, and the same way back. Each leg is 192 long, and speeding up towards the
    // centre and slowing down after it keeps the pass through the middle smooth. The round ends
    // where it began, so the repeat shows no jump.
    monster->runAction(RepeatForever::create(Sequence::create({
        Ease::sineIn(Tween::moveTo(kDemoMove, kDemoCentre)),
        breakShield,
        Ease::sineOut(Tween::moveTo(kDemoMove, Vec2(148, 416))),
        restoreShield,
        Ease::sineIn(Tween::moveTo(kDemoMove, kDemoCentre)),
        breakAgain,
        Ease::sineOut(Tween::moveTo(kDemoMove, Vec2(532, 416))),
        restoreAgain,
    })));
}

void GamePlayPauseShield::tryShield() {
    OverlayPage::VideoOffer offer;
    offer.button = "try_shield";
    offer.video = "Free heart";
    offer.onAward = [this] {
        // Has to be set before doContinue(), which copies the action when it is called. The ball
        // is looked up only when the action runs, after the slide-out.
        continueAction = [] {
            if (BallView::instance != nullptr) BallView::instance->activeShield();
        };
        doContinue();
    };
    OverlayPage::startVideoOffer(this, touchBlocker, Ticker::memberKey(&GamePlayPauseShield::tryShieldStep), offer);
}

// Stands for the schedule key of the offer and is not run itself.
void GamePlayPauseShield::tryShieldStep(float) {}
