/*
 * Runs a toast's life as two tagged sequences: one fades in, waits and hands over, the other fades
 * out and reports through the callback. Starting either one stops the other, so they do not pull
 * the opacity in opposite directions.
 */
#include "platform/NativeToastUnit.h"

#include "engine/actions/Delay.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Tween.h"
#include "platform/NimbelLabel.h"

NativeToastUnit* NativeToastUnit::create() { return brisk::createInitialised<NativeToastUnit>(); }

bool NativeToastUnit::init() {
    if (!Node::init()) return false;
    // This is the one shared setting that NimbelLabel::init() also reads, so the call acts on more
    // than this toast.
    NimbelLabel::getDefaultSetting()->init();
    setCascadeOpacityEnabled(true);
    NimbelLabel* label = NimbelLabel::create(*NimbelLabel::getDefaultSetting());
    if (label == nullptr) return false;
    m_label = label;
    m_label->setAnchorPoint(brisk::Vec2(0.0f, 0.0f));
    addChild(m_label);
    setAnchorPoint(brisk::Vec2(0.5f, 0.0f));
    setOpacity(0);
    return true;
}

void NativeToastUnit::refreshContentSizeByLabel() {
    if (m_label != nullptr) setContentSize(m_label->contentSize());
}

void NativeToastUnit::startFadeInOut(float fadeInTime, float showTime, float fadeOutTime) {
    // The tag covers the waiting time too, so a repeated call does not prolong a toast already on
    // show.
    if (actionByTag(kFadeInTag) != nullptr) return;
    stopActionByTag(kFadeOutTag);
    brisk::Action* sequence = brisk::Sequence::create(
        {brisk::Tween::fadeIn(fadeInTime), brisk::Delay::create(showTime),
         brisk::Instant::call([this, fadeOutTime] { startFadeOut(fadeOutTime); })});
    sequence->setTag(kFadeInTag);
    runAction(sequence);
}

void NativeToastUnit::startFadeOut(float fadeOutTime) {
    // The stack may ask for an early fade-out while one is running; restarting it would delay the
    // report.
    if (actionByTag(kFadeOutTag) != nullptr) return;
    stopActionByTag(kFadeInTag);
    brisk::Action* sequence = brisk::Sequence::create(
        {brisk::Tween::fadeOut(fadeOutTime), brisk::Instant::call([this] { _onFadeOutFinished(); })});
    sequence->setTag(kFadeOutTag);
    runAction(sequence);
}

void NativeToastUnit::_onFadeOutFinished() {
    // In a stack the callback removes this unit, so nothing may follow it.
    if (m_onFadeOutFinishedCallback) m_onFadeOutFinishedCallback(this);
}
