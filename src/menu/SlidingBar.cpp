/*
 * Builds a bar parked at its hidden height and slides it between two heights along the middle of
 * the visible width. initBar has to succeed before either slide, because it stores the heights and
 * registers the touch listener that stays until onExit. Both slides first stop the node's running
 * actions, so the latest call wins and starts from wherever the bar stands.
 */
#include "menu/SlidingBar.h"

#include "engine/actions/Ease.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Tween.h"
#include "engine/input/InputRouter.h"
#include "engine/scene/Stage.h"
#include "ui/ShiningSprite.h"

namespace {

float middleX() { return brisk::Stage::shared().visibleSize().width * 0.5f; }

}  // namespace

bool SlidingBar::initBar(const std::string& stripFrame, const brisk::Vec2& stripAnchor, float shownY, float hiddenY,
                         Away away) {
    if (!Node::init()) return false;
    _shownY = shownY;
    _hiddenY = hiddenY;
    _away = away;
    setPosition(middleX(), hiddenY);
    if (ShiningSprite* strip = ShiningSprite::create(stripFrame)) {
        strip->setAnchorPoint(stripAnchor);
        strip->setScaleX(kStripStretch);
        addChild(strip, 0);
    }
    brisk::TouchListener* listener = brisk::TouchListener::create();
    if (listener == nullptr) return false;
    // The lambda holds a bare pointer to the bar, so the router must not keep the listener longer
    // than the bar lives; onExit takes it out.
    listener->onBegan = [this](brisk::Touch* touch, brisk::Event* event) { return onTouchBegan(touch, event); };
    listener->setSwallowTouches(true);
    _listener.reset(listener);
    brisk::Stage::shared().inputRouter().addListener(listener, this);
    return true;
}

void SlidingBar::onExit() {
    if (_listener) {
        brisk::Stage::shared().inputRouter().removeListener(_listener.get());
        _listener.reset();
    }
    Node::onExit();
}

void SlidingBar::showUp() {
    // This also drops the hide step waiting at the end of hideDown's sequence; otherwise a bar
    // called back halfway would vanish.
    stopAllActions();
    if (_away == Away::kGoesQuiet) {
        if (_listener) _listener->setEnabled(true);
        setVisible(true);
    }
    runAction(brisk::Ease::sineOut(brisk::Tween::moveTo(kSlideSeconds, brisk::Vec2(middleX(), _shownY))));
}

void SlidingBar::hideDown() {
    stopAllActions();
    brisk::Ease* slide = brisk::Ease::sineOut(brisk::Tween::moveTo(kSlideSeconds, brisk::Vec2(middleX(), _hiddenY)));
    if (_away == Away::kKeepsClaiming) {
        runAction(slide);
        return;
    }
    if (_listener) _listener->setEnabled(false);
    runAction(brisk::Sequence::create({slide, brisk::Instant::hide()}));
}
