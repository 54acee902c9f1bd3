/*
 * Gives the overlay pages their board swings, flying icon, touch blocker and video offers through
 * static functions that keep no state of their own. Whatever must outlast a call lives in actions
 * on the nodes or in a step scheduled on the page. Follow-up work is handed in as functions, which
 * run when the motion or the video has ended.
 */
#include "flow/OverlayPage.h"

#include "engine/base/KeepAlive.h"
#include "engine/actions/Delay.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/actions/Tween.h"
#include "engine/base/Counted.h"
#include "engine/input/InputRouter.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Stage.h"
#include "platform/SdkAds.h"
#include "platform/SdkStatistics.h"
#include "platform/SystemManager.h"
#include "ui/ShiningObject.h"
#include "ui/ShiningSprite.h"
#include "ui/SmartLabel.h"

using namespace brisk;

TouchListener* OverlayPage::addTouchBlocker(Node* page) {
    TouchListener* blocker = TouchListener::createBlocking();
    if (blocker == nullptr) return nullptr;
    Stage::shared().inputRouter().addListener(blocker, page);
    return blocker;
}

// Takes the pointer by reference and nulls the caller's copy, so a second call does nothing.
void OverlayPage::removeTouchBlocker(TouchListener*& blocker) {
    if (blocker == nullptr) return;
    Stage::shared().inputRouter().removeListener(blocker);
    blocker = nullptr;
}

// The move and the turn are separate actions that run side by side for the same time. The turn is
// relative, so the start angle must be set first: -60 + 60 ends flat at 0.
void OverlayPage::swingIn(Node* board, const Vec2& to, const std::function<void()>& then) {
    board->setRotation3D({0.0f, -kSwingDegrees, 0.0f});
    board->runAction(Sequence::create({Ease::sineOut(Tween::moveTo(kSwingSeconds, to)), Instant::call(then)}));
    board->runAction(Ease::sineOut(Tween::rotateBy(kSwingSeconds, Vec3{0.0f, kSwingDegrees, 0.0f})));
}

void OverlayPage::swingOut(Node* board, const Vec2& to, const std::function<void()>& then) {
    // Cuts off a swing-in that is still running, so its move does not compete with this one and
    // its follow-up no longer runs.
    board->stopAllActions();
    board->runAction(Sequence::create({Ease::sineIn(Tween::moveTo(kSwingSeconds, to)), Instant::hide(),
                                       Delay::create(1.0f / 60.0f), Instant::call(then)}));
    board->runAction(Ease::sineIn(Tween::rotateBy(kSwingSeconds, Vec3{0.0f, kSwingDegrees, 0.0f})));
}

void OverlayPage::flyIcon(Node* page, const std::string& picture, const Vec2& from, float scale,
                          const std::function<void()>& then) {
    ShiningSprite* icon = ShiningSprite::create(picture);
    if (icon == nullptr) {
        // Without a picture the follow-up runs at once, so a caller that waits for it is not left
        // hanging.
        if (then) then();
        return;
    }
    icon->setPosition(from);
    icon->setScale(scale);
    page->addChild(icon, 5);
    const float rise = Stage::shared().visibleSize().height - 200.0f;
    // Five turns of 0.16 s and a rise of 0.4 s: the follow-up runs after about 1.2 s, just before
    // the icon removes itself.
    icon->runAction(Sequence::create({
        Ease::sineInOut(Tween::rotateTo(0.16f, 16.0f)),
        Ease::sineInOut(Tween::rotateTo(0.16f, -12.0f)),
        Ease::sineInOut(Tween::rotateTo(0.16f, 8.0f)),
        Ease::sineInOut(Tween::rotateTo(0.16f, -4.0f)),
        Ease::sineInOut(Tween::rotateTo(0.16f, 0.0f)),
        Ease::sineIn(Tween::moveBy(0.4f, Vec2(0, rise))),
        Instant::call([then] {
            if (then) then();
        }),
        Instant::removeSelf(),
    }));
}

void OverlayPage::addShiningIcon(Node* button, ShiningObject* leader, const std::string& frame, const Vec2& position,
                                 int z) {
    ShiningSprite* icon = ShiningSprite::create(frame);
    if (icon == nullptr) return;
    icon->setPosition(position);
    button->addChild(icon, z);
    if (leader != nullptr) leader->addShiningChild(icon);
}

void OverlayPage::addCountMark(Node* button, const std::string& text) {
    SmartLabel* mark = SmartLabel::create("ui_btn_item_num_1", "");
    if (mark == nullptr) return;
    mark->setString(text);
    mark->setAnchorPoint({0.0f, 0.5f});
    mark->setPosition(84, 46);
    button->addChild(mark, 1);
}

// Returns at once; the outcome arrives later through the offer's functions. The step holds its own
// copy of the offer, so the caller's may go away.
void OverlayPage::startVideoOffer(Node* page, TouchListener* blocker, const std::string& stepKey,
                                  const VideoOffer& offer) {
    SdkStatistics::getInstance()->logEvent("ads_video_press", {{"button", offer.button}}, 0);
    if (offer.beforeReadyTest) offer.beforeReadyTest();
    SdkAds* ads = SdkAds::getInstance();
    if (!ads->isVideoReady()) {
        if (offer.whenNotReady) offer.whenNotReady();
        SystemManager::getInstance()->pushInternetTip();
        return;
    }
    ads->displayVideoAds(offer.video);
    if (blocker != nullptr) blocker->setEnabled(true);
    // Drops an earlier poll under the same key, so that one video end is not handled twice.
    page->unschedule(stepKey);
    // The page may remove its blocker while the video plays; this reference keeps the listener
    // valid for the step.
    Retained<TouchListener> heldBlocker(blocker);
    page->schedule(
        [page, heldBlocker, stepKey, offer](float) {
            SdkAds* videos = SdkAds::getInstance();
            // Still playing, so the step stays scheduled and asks again on its next run.
            if (videos->isVideoPlaying()) return;
            // Released before the callbacks, so one of them can enable it again without that being
            // undone here.
            if (heldBlocker) heldBlocker->setEnabled(false);
            // The step is dropped here; what it needs from now on lives in this frame.
            const VideoOffer ended = offer;
            // The callbacks may close the page, which has to stay alive until both have run.
            const KeepAlive keep(page);
            page->unschedule(stepKey);
            // Comes before the award is tested, so what onAward does is laid over the state that
            // atEnd has left.
            if (ended.atEnd) ended.atEnd();
            if (videos->isVideoAward() && ended.onAward) ended.onAward();
        },
        stepKey);
}
