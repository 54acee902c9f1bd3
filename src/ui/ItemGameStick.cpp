/*
 * Runs an on-screen stick: a base sprite with a knob child that turns one captured touch into a
 * direction and a strength from 0 to 1. Accepted points go through `pushTowards`, and `reportPush`
 * sends the first strong enough push to the began callback and later ones to the moved callback.
 * `_waiting` is what tells the two apart. The touch handlers only record where the knob belongs;
 * `update` moves it there. Callbacks may remove the stick, so the handlers keep it alive while
 * they run.
 */
#include "ui/ItemGameStick.h"

#include <algorithm>

#include "core/AudioEffect.h"
#include "engine/base/KeepAlive.h"
#include "engine/input/InputRouter.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchListener.h"
#include "engine/render/ImageFrame.h"
#include "engine/scene/Stage.h"
#include "ui/KitEngine.h"

ItemGameStick* ItemGameStick::create(brisk::ImageFrame* base, brisk::ImageFrame* knob, float radius,
                                     float touchRadius) {
    return brisk::createInitialised<ItemGameStick>(base, knob, radius, touchRadius);
}

ItemGameStick* ItemGameStick::create(const std::string& base, const std::string& knob, float radius,
                                     float touchRadius) {
    return create(kit::frameByName(base), kit::frameByName(knob), radius, touchRadius);
}

ItemGameStick* ItemGameStick::createWithPicture(const std::string& baseFile, const std::string& knobFile,
                                                float radius, float touchRadius) {
    return create(kit::frameOfPicture(baseFile), kit::frameOfPicture(knobFile), radius, touchRadius);
}

ItemGameStick::~ItemGameStick() { releasePressSound(); }

bool ItemGameStick::initStick(brisk::ImageFrame* base, brisk::ImageFrame* knob, float radius) {
    // Frames that could not be found or loaded arrive as null and are refused here for every
    // creator.
    if (base == nullptr || knob == nullptr || !ShiningSprite::init(base)) return false;
    _radius = radius;
    // Everything is measured from this point in node space: a 120 by 120 base gives (60, 60).
    _centre = brisk::Vec2(contentSize().width * 0.5f, contentSize().height * 0.5f);
    _knobPosition = _centre;
    _knob = ShiningSprite::create(knob);
    if (_knob == nullptr) return false;
    _knob->setPosition(_centre);
    addChild(_knob);

    dropTouchListener();
    brisk::TouchListener* listener = brisk::TouchListener::createSwallowingFor(this);
    if (listener == nullptr) return false;
    _touchListener.reset(listener);
    brisk::Stage::shared().inputRouter().addListener(listener, this);
    // Without the update the knob would stay put, as `_knobPosition` is applied nowhere else.
    scheduleUpdate();
    return true;
}

bool ItemGameStick::init(brisk::ImageFrame* base, brisk::ImageFrame* knob, float radius, float touchRadius) {
    if (!initStick(base, knob, radius)) return false;
    _touchRadius = touchRadius;
    return true;
}

void ItemGameStick::setOpacity(std::uint8_t opacity) {
    ShiningSprite::setOpacity(opacity);
    // Opacity set before the knob exists reaches the base alone.
    if (_knob != nullptr) _knob->setOpacity(opacity);
}

void ItemGameStick::onExit() {
    dropTouchListener();
    releasePressSound();
    ShiningSprite::onExit();
}

void ItemGameStick::update(float) {
    if (_knob != nullptr) _knob->setPosition(_knobPosition);
}

// Records the direction and the knob position for `p` and returns the strength. With centre (60,
// 60) and radius 40, (76, 72) is 20 away: direction (0.8, 0.6), knob at the finger, strength 0.5.
// At (100, 90) the length is 50, so the knob stops at (92, 84) with strength 1, while `lengthOut`
// still gets 50.
float ItemGameStick::pushTowards(const brisk::Vec2& p, float* lengthOut) {
    const brisk::Vec2 v = p - _centre;
    const float length = v.length();
    // At the centre there is no direction to divide out, so a tiny fixed vector stands in and the
    // knob hardly moves.
    _direction = length > kDirectionFloor ? v / length : brisk::Vec2(kDirectionFloor, kDirectionFloor);
    const float displacement = std::min(length, _radius);
    _knobPosition = _centre + _direction * displacement;
    if (lengthOut != nullptr) *lengthOut = length;
    return _radius > 0.0f ? displacement / _radius : 0.0f;
}

bool ItemGameStick::onTouchBegan(brisk::Touch* touch, brisk::Event*) {
    const brisk::KeepAlive keep(this);
    const brisk::Vec2 p = worldToNodeSpace(touch->location());
    // A point less than 1 from either of the node's zero lines is refused, as (0.5, 40) is; so is
    // one beyond the touch radius. False leaves the touch unclaimed.
    if (p.x * p.x < 1.0f || p.y * p.y < 1.0f || p.distance(_centre) > _touchRadius) return false;
    _capturedTouch = touch;
    if (_pressSound != nullptr) _pressSound->playEffect();
    _knob->setLightMultiple(getMaxLightMultiple());
    _waiting = true;
    const float strength = pushTowards(p);
    // A press far enough from the centre reports a push at once, without waiting for the dead
    // zone.
    if (strength > kPushThreshold) reportPush(strength);
    return true;
}

void ItemGameStick::onTouchMoved(brisk::Touch* touch, brisk::Event*) {
    const brisk::KeepAlive keep(this);
    if (touch != _capturedTouch) return;
    const brisk::Vec2 p = worldToNodeSpace(touch->location());
    if (p.x * p.x < 1.0f || p.y * p.y < 1.0f) return;
    // The dead zone holds back only the first report, measured from where the touch started; once
    // a push has begun, small moves count too.
    if (_waiting && !(touch->location().distance(touch->startLocation()) > _deadZone)) return;
    const float strength = pushTowards(p);
    // The knob position is already updated, but a weak push is not reported.
    if (!(strength > kPushThreshold)) return;
    reportPush(strength);
}

void ItemGameStick::onTouchEnded(brisk::Touch* touch, brisk::Event*) {
    const brisk::KeepAlive keep(this);
    endCapturedTouch(touch);
}

bool ItemGameStick::endCapturedTouch(brisk::Touch* touch) {
    if (touch != _capturedTouch) return false;
    // Cleared before the callback runs, so a callback that calls `lockControl` finds no touch to
    // end a second time. The ended report comes even when no push was ever reported.
    _capturedTouch = nullptr;
    reportPushEnded();
    _knobPosition = _centre;
    _knob->setLightMultiple(1.0f);
    return true;
}

void ItemGameStick::lockControl() {
    const brisk::KeepAlive keep(this);
    // Ends the held touch as if the finger had lifted, so the push-ended callback runs and the
    // knob recentres before touches are switched off.
    if (_touchListener && _capturedTouch != nullptr) onTouchEnded(_capturedTouch, nullptr);
    // The push-ended report may have taken the stick off the scene, which drops its listener.
    if (_touchListener) _touchListener->setEnabled(false);
    _capturedTouch = nullptr;
}

void ItemGameStick::unlockControl() {
    _capturedTouch = nullptr;
    _waiting = false;
    if (_touchListener) _touchListener->setEnabled(true);
}

void ItemGameStick::clearCallBacks() {
    _onTouchBegan = [] {};
    _onPushBegan = [](const brisk::Vec2&, float) {};
    _onPushMoved = [](const brisk::Vec2&, float) {};
    _onPushEnded = [] {};
}

// The new effect is retained before the old one is released, so naming the same effect again
// cannot drop its last reference. An unknown name leaves the stick silent.
void ItemGameStick::setPressAudioEffect(const std::string& name) {
    AudioEffect* effect = AudioEffect::getEffectByName(name);
    if (effect != nullptr) effect->retain();
    releasePressSound();
    _pressSound = effect;
}

void ItemGameStick::releasePressSound() {
    if (_pressSound != nullptr) _pressSound->release();
    // Nulled so that `onExit` followed by the destructor releases only once.
    _pressSound = nullptr;
}

// Each report runs a copy: a callback may replace the callbacks (`clearCallBacks`) while it runs.
void ItemGameStick::reportPushBegan(float strength) {
    const PushCallback run = _onPushBegan;
    if (run) run(_direction, strength);
}

void ItemGameStick::reportPushMoved(float strength) {
    const PushCallback run = _onPushMoved;
    if (run) run(_direction, strength);
}

void ItemGameStick::reportPush(float strength) {
    if (_waiting) {
        // Cleared before the callback: strengths 0.5, 0.7 and 0.9, if all pass the threshold, give
        // one began report and two moved ones.
        _waiting = false;
        reportPushBegan(strength);
    } else {
        reportPushMoved(strength);
    }
}

void ItemGameStick::reportPushEnded() {
    const std::function<void()> run = _onPushEnded;
    if (run) run();
}
