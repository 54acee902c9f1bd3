/*
 * Turns progress into visibility: start saves the node's flag, update switches it by the position
 * inside the current blink, and both progress 1 and stop put the saved flag back.
 */
#include "engine/actions/Blink.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace brisk {

Blink* Blink::create(float duration, int times) { return createInitialised<Blink>(duration, times); }

bool Blink::init(float duration, int times) {
    if (times < 1) {
        BRISK_LOG_ERROR("Blink: %d blinks refused", times);
        return false;
    }
    times_ = times;
    return initInterval(duration);
}

void Blink::start(Node* target) {
    IntervalAction::start(target);
    wasVisible_ = target->isVisible();
}

void Blink::stop() {
    if (target_ != nullptr) target_->setVisible(wasVisible_);
    IntervalAction::stop();
}

void Blink::update(float t) {
    if (target_ == nullptr) return;
    if (t >= 1.0f) {
        target_->setVisible(wasVisible_);
        return;
    }
    // Each blink is a hidden half followed by a shown half.
    float slice = 1.0f / static_cast<float>(times_);
    // With 2 blinks a slice is 0.5: progress 0.6 leaves 0.1, under 0.25, so hidden; 0.3 is shown.
    float within = std::fmod(t, slice);
    target_->setVisible(within >= slice * 0.5f);
}

}  // namespace brisk
