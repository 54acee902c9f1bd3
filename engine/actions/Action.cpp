/*
 * Base bookkeeping for actions: starting records the target and rewinds the elapsed time or the
 * performed flag, and stepping an interval turns accumulated seconds into the progress handed to
 * `update`.
 */
#include "engine/actions/Action.h"

namespace brisk {

void Action::start(Node* target) { target_ = target; }

void Action::stop() { target_ = nullptr; }

bool IntervalAction::initInterval(float duration) {
    setDuration(duration);
    return true;
}

void IntervalAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0.0f;
}

void IntervalAction::step(float dt) {
    elapsed_ += dt;
    update(progress(elapsed_, duration_));
}

bool IntervalAction::isDone() const { return isDoneAt(elapsed_, duration_); }

void InstantAction::start(Node* target) {
    Action::start(target);
    performed_ = false;
}

void InstantAction::step(float) { update(1.0f); }

void InstantAction::update(float) {
    if (performed_) return;
    // Set before `perform`, so a nested update returns early.
    performed_ = true;
    perform();
}

}  // namespace brisk
