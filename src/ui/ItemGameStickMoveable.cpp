/*
 * Moves a joystick to wherever a touch starts inside a screen area, drags it along with the finger
 * and returns it to rest on release. The area is tested in view coordinates, while the knob works
 * in node space, so touch points are converted first. The captured touch ties the handlers
 * together: onTouchBegan sets it, and the other two act only on that touch. Each handler holds a
 * KeepAlive because a callback may remove the stick.
 */
#include "ui/ItemGameStickMoveable.h"

#include "core/AudioEffect.h"
#include "engine/actions/Delay.h"
#include "engine/actions/Instant.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/actions/Tween.h"
#include "engine/base/KeepAlive.h"
#include "engine/input/Touch.h"
#include "engine/render/Sprite.h"
#include "ui/KitEngine.h"

namespace {

// Positions in the stick's own space, since the hand is its child: the press lowers y by 20 and
// the sweep adds 171 to x.
const brisk::Vec2 kHandStart(137.0f, 188.0f);
const brisk::Vec2 kHandPressed(137.0f, 168.0f);
const brisk::Vec2 kHandSwept(308.0f, 168.0f);

}  // namespace

ItemGameStickMoveable* ItemGameStickMoveable::create(const brisk::Rect& area, brisk::ImageFrame* base,
                                                     brisk::ImageFrame* knob, float radius) {
    return brisk::createInitialised<ItemGameStickMoveable>(area, base, knob, radius);
}

ItemGameStickMoveable* ItemGameStickMoveable::create(const brisk::Rect& area, const std::string& base,
                                                     const std::string& knob, float radius) {
    return create(area, kit::frameByName(base), kit::frameByName(knob), radius);
}

ItemGameStickMoveable* ItemGameStickMoveable::createWithPicture(const brisk::Rect& area, const std::string& baseFile,
                                                                const std::string& knobFile, float radius) {
    return create(area, kit::frameOfPicture(baseFile), kit::frameOfPicture(knobFile), radius);
}

bool ItemGameStickMoveable::init(const brisk::Rect& area, brisk::ImageFrame* base, brisk::ImageFrame* knob,
                                 float radius) {
    if (!initStick(base, knob, radius)) return false;
    _touchArea = area;
    // With the follow distance equal to the radius, the base starts to trail as soon as the finger
    // passes the rim.
    _followDistance = radius;
    return true;
}

void ItemGameStickMoveable::onExit() { ItemGameStick::onExit(); }

bool ItemGameStickMoveable::onTouchBegan(brisk::Touch* touch, brisk::Event* event) {
    const brisk::KeepAlive keep(this);
    if (!_touchArea.contains(touch->startLocationInView())) return false;
    const brisk::Vec2 p = worldToNodeSpace(touch->location());
    // Shifts the base so that its centre lands under the finger: with the centre at (50, 50) and a
    // touch at (80, 40), the position changes by (30, -10).
    setPosition(position() + (p - _centre));
    _knobPosition = _centre;
    _knob->setLightMultiple(kHeldLight);
    if (_capturedTouch != nullptr) {
        onTouchEnded(_capturedTouch, event);  // a second finger ends the push and is itself refused
        return false;
    }
    if (_pressSound != nullptr) _pressSound->playEffect();
    _capturedTouch = touch;
    _waiting = true;
    setOpacity(kHeldOpacity);
    // Runs a copy, so the callback can replace or clear _onTouchBegan while it is executing.
    if (const std::function<void()> run = _onTouchBegan) run();
    if (_handGuide) {
        _handGuide = false;
        if (_handSprite != nullptr) {
            _handSprite->stopAllActions();
            _handSprite->removeFromParent(true);
            _handSprite = nullptr;
        }
    }
    return true;
}

void ItemGameStickMoveable::onTouchMoved(brisk::Touch* touch, brisk::Event*) {
    const brisk::KeepAlive keep(this);
    if (touch != _capturedTouch) return;
    const brisk::Vec2 p = worldToNodeSpace(touch->location());
    if ((p.x > -0.5f && p.x < 0.5f) || (p.y > -0.5f && p.y < 0.5f)) return;
    // Until the first push is reported, jitter inside the dead zone leaves the knob centred and
    // reports nothing. Once _waiting is false, small displacements count too, so the finger can
    // pass back through the centre.
    if (_waiting && p.distance(_centre) < _deadZone) {
        _knobPosition = _centre;
        return;
    }
    float length = 0.0f;
    const float strength = pushTowards(p, &length);
    // The length is the finger's full distance, not the capped one. With a radius of 60 and a
    // finger 80 away, the base moves 20 along the direction and the finger is 60 from the centre
    // again.
    if (length > _radius && length > _followDistance) {
        setPosition(position() + _direction * (length - _followDistance));  // the finger stays at the rim
    }
    reportPush(strength);
}

void ItemGameStickMoveable::onTouchEnded(brisk::Touch* touch, brisk::Event*) {
    const brisk::KeepAlive keep(this);
    // Lifting a finger that was refused stops here, so it cannot end another finger's push or move
    // the base.
    if (!endCapturedTouch(touch)) return;
    setOpacity(255);
    setPosition(_restPosition);
}

void ItemGameStickMoveable::stick_HandGuide(float x) {
    _handGuide = true;
    brisk::ImageFrame* frame = kit::frameByName(kHandFrame);
    brisk::Sprite* hand = frame != nullptr ? brisk::Sprite::createWithFrame(frame) : brisk::Sprite::create();
    if (hand == nullptr) return;
    hand->setPosition(kHandStart);
    addChild(hand);
    _handSprite = hand;
    // The second stage follows a 0.5 s press. The sweep takes 1 s, giving a 1.5 s cycle; the other
    // form waits 0.5 s and fades for 1 s, giving 2 s. Both end faded out, so the jump back to the
    // start is not seen.
    brisk::TimedAction* second = nullptr;
    if (x > 0.0f) {
        second = brisk::Spawn::create({brisk::Tween::moveTo(1.0f, kHandSwept), brisk::Tween::fadeOut(1.0f)});
    } else {
        second = brisk::Sequence::create({brisk::Delay::create(0.5f), brisk::Tween::fadeOut(1.0f)});
    }
    hand->runAction(brisk::RepeatForever::create(brisk::Sequence::create(
        {brisk::Spawn::create({brisk::Tween::moveTo(0.5f, kHandPressed), brisk::Tween::fadeIn(0.5f)}), second,
         brisk::Instant::place(kHandStart)})));
}
