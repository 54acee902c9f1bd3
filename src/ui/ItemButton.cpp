/*
 * Turns touches on a node into pressed, released and canceled callbacks, with blockers, a lock, a
 * press sound and an optional label. onTouchBegan records the touch in _pressTouch and the button
 * in the static _lastSelected; the later handlers end that press through releasePress or
 * cancelPress. Because _lastSelected is shared by the buttons, a press on one makes the previous
 * one let go. init starts listening, and exitButton stops it and drops the sound. A callback may
 * tear the button down, so the handlers hold its node alive while they run.
 */
#include "ui/ItemButton.h"

#include "core/AudioEffect.h"
#include "engine/base/KeepAlive.h"
#include "engine/input/Touch.h"
#include "engine/scene/Node.h"
#include "ui/SmartLabel.h"

ItemButton* ItemButton::_lastSelected = nullptr;

namespace {
// Calling an empty std::function throws, so the setters put this one in its place and the callers
// need no test.
const ItemButton::Callback kNoCallback = [] {};
}

ItemButton::ItemButton()
    : _pressedCallback(kNoCallback), _releasedCallback(kNoCallback), _canceledCallback(kNoCallback) {
    setPressAudioEffect(kDefaultPressEffect);
}

ItemButton::~ItemButton() {
    // The static must not outlast the button, or the next press elsewhere would call forceRelease
    // on a dead object.
    if (_lastSelected == this) _lastSelected = nullptr;
    if (_pressEffect != nullptr) _pressEffect->release();
    _pressEffect = nullptr;
}

void ItemButton::setPressedCallback(const Callback& callback) { _pressedCallback = callback ? callback : kNoCallback; }
void ItemButton::setReleasedCallback(const Callback& callback) {
    _releasedCallback = callback ? callback : kNoCallback;
}
void ItemButton::setCanceledCallback(const Callback& callback) {
    _canceledCallback = callback ? callback : kNoCallback;
}

void ItemButton::setPressAudioEffect(const std::string& effectName) {
    AudioEffect* effect = AudioEffect::getEffectByName(effectName);
    // Retaining first matters when the same effect is set again: with a single reference left,
    // releasing first would destroy the effect about to be stored.
    if (effect != nullptr) effect->retain();
    if (_pressEffect != nullptr) _pressEffect->release();
    _pressEffect = effect;
}

void ItemButton::setString(const std::string& text) {
    if (_label != nullptr) _label->setString(text);
}

void ItemButton::setText(const std::string& textTag) {
    if (_label != nullptr) _label->setText(textTag);
}

void ItemButton::shineWithLabel(ShiningObject& look, float speed, float labelSpeed) {
    look.startShining(speed);
    if (_label != nullptr) _label->startShining(labelSpeed);
}

void ItemButton::stopShiningWithLabel(ShiningObject& look) {
    look.stopShining();
    if (_label != nullptr) _label->stopShining();
}

void ItemButton::greyWithLabel(ShiningObject& look, bool grey) {
    look.setGrey(grey);
    if (_label != nullptr) _label->setGrey(grey);
}

void ItemButton::setTouchBlock(bool block) {
    // The setting goes to the listener alone; while there is none, the call changes nothing and is
    // not remembered.
    if (_touchListener) _touchListener->setSwallowTouches(block);
}

void ItemButton::addControlBlocker(const ControlBlocker& blocker, const std::string& name) {
    // An empty blocker is ignored because checkBlocker calls its entries without testing them.
    if (blocker) _controlBlockers.emplace(name, blocker);
}

void ItemButton::addTouchBlocker(const TouchBlocker& blocker, const std::string& name) {
    if (blocker) _touchBlockers.emplace(name, blocker);
}

void ItemButton::removeControlBlocker(const std::string& name) { _controlBlockers.erase(name); }
void ItemButton::removeTouchBlocker(const std::string& name) { _touchBlockers.erase(name); }

bool ItemButton::checkBlocker(brisk::Touch* touch) {
    // The first blocker to return true ends the check, so touch blockers are asked only when no
    // control blocker objects. The maps are walked directly, so a blocker must not remove its own
    // entry while it runs.
    for (auto& entry : _controlBlockers) {
        if (entry.second(this)) return true;
    }
    for (auto& entry : _touchBlockers) {
        if (entry.second(touch)) return true;
    }
    return false;
}

bool ItemButton::init(brisk::Node* node) {
    // Blockers added before init are lost, so they have to be added after it.
    _controlBlockers.clear();
    _touchBlockers.clear();
    return listenToTouches(this, node);
}

void ItemButton::exitButton(brisk::Node*) {
    if (_pressEffect != nullptr) _pressEffect->release();
    // Clearing the pointer keeps the destructor from releasing the effect again; a press after
    // this makes no sound.
    _pressEffect = nullptr;
    dropTouchListener();
    if (_lastSelected == this) _lastSelected = nullptr;
}

void ItemButton::endLook() {
    if (isSelected()) {
        effectSelected();
    } else {
        effectReleased();
    }
}

void ItemButton::cancelPress() {
    // The press is closed before the callback runs, so a callback that locks the button finds
    // nothing left in dropPress and is not called a second time.
    _pressTouch = nullptr;
    if (_lastSelected == this) _lastSelected = nullptr;
    endLook();
    Callback run = _canceledCallback;  // the callback may replace itself or end the button
    run();
}

void ItemButton::dropPress() {
    if (_lastSelected == this) {
        // Cleared before the callback, so a nested dropPress does not cancel again. The callback
        // runs only if a touch was still recorded.
        _lastSelected = nullptr;
        if (_pressTouch != nullptr) {
            Callback run = _canceledCallback;  // the caller holds the button's node alive
            run();
        }
    }
    _pressTouch = nullptr;
}

bool ItemButton::initWithLabel(brisk::Node* node, SmartLabel* label) {
    if (label == nullptr) return false;
    _label = label;
    // The label is centred once, from the size the node has now: 200 by 80 puts it at (100, 40).
    // The node needs its final size before this call.
    label->setPosition(node->contentSize().width * 0.5f, node->contentSize().height * 0.5f);
    node->addChild(label);
    return ItemButton::init(node);
}

void ItemButton::releasePress() {
    _pressTouch = nullptr;
    if (_lastSelected == this) _lastSelected = nullptr;
    endLook();
    Callback run = _releasedCallback;
    run();
}

bool ItemButton::onTouchBegan(brisk::Touch* touch, brisk::Event*) {
    const brisk::KeepAlive keep(_controlNode);  // a callback may close the page that holds the button
    // Blockers are asked before the area test, so they also run for touches that miss the button.
    if (checkBlocker(touch)) return false;
    if (!checkTouchInArea(touch)) return false;
    if (_locked) return true;  // claimed and kept from the nodes below, but nothing happens
    _pressTouch = touch;
    // The other button lets go first: its canceled callback runs before this button's pressed one,
    // and its dropPress clears _lastSelected before this button is written there.
    if (_lastSelected != nullptr && _lastSelected != this) _lastSelected->forceRelease();
    _lastSelected = this;
    effecCancelSelected();
    effectPressed();
    if (_pressEffect != nullptr) _pressEffect->playEffect();
    Callback run = _pressedCallback;
    run();
    return true;
}

void ItemButton::onTouchMoved(brisk::Touch* touch, brisk::Event*) {
    const brisk::KeepAlive keep(_controlNode);
    if (!isPressTouch(touch)) return;
    // The distance is measured from where the touch began, not from the last move, so a slow drag
    // also cancels, even inside the area.
    if (checkBlocker(touch) || !checkTouchInArea(touch) ||
        touch->location().distance(touch->startLocation()) > kCancelDistance) {
        cancelPress();
    }
}

void ItemButton::onTouchEnded(brisk::Touch* touch, brisk::Event*) {
    const brisk::KeepAlive keep(_controlNode);
    if (!isPressTouch(touch)) return;
    // A blocker that has become true during the press turns the release into a cancel, wherever
    // the finger is lifted.
    if (checkBlocker(touch)) {
        cancelPress();
        return;
    }
    _pressTouch = nullptr;
    if (checkTouchInArea(touch)) {
        releasePress();
    } else {
        cancelPress();
    }
}

void ItemButton::onTouchCancelled(brisk::Touch* touch, brisk::Event* event) { onTouchEnded(touch, event); }

void ItemButton::lockButton() {
    if (_locked) return;
    const brisk::KeepAlive keep(_controlNode);
    // Set before dropPress, so a canceled callback that calls lockButton again returns at once.
    _locked = true;
    dropPress();
    effectLocked();
}

void ItemButton::unlockButton() {
    if (!_locked) return;
    // A touch that began while the button was locked was claimed but not recorded, so unlocking
    // does not turn it into a press.
    _pressTouch = nullptr;
    _locked = false;
    effectUnlocked();
    effectReleased();
}

void ItemButton::forceRelease() {
    // dropPress may run the canceled callback, and effectReleased still needs the node after it.
    // The released callback is not run here.
    const brisk::KeepAlive keep(_controlNode);
    dropPress();
    effectReleased();
}
