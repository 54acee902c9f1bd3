/*
 * Steps an inner interval action and restarts it each time it is done, so the elapsed time is kept
 * in the inner action and not here.
 */
#include "engine/actions/RepeatForever.h"

#include "engine/base/Log.h"

namespace brisk {

RepeatForever* RepeatForever::create(IntervalAction* action) { return createInitialised<RepeatForever>(action); }

RepeatForever::~RepeatForever() {
    if (action_ != nullptr) action_->release();
}

bool RepeatForever::init(IntervalAction* action) {
    if (action == nullptr) {
        BRISK_LOG_ERROR("RepeatForever: needs an action");
        return false;
    }
    action->retain();
    action_ = action;
    return true;
}

RepeatForever* RepeatForever::clone() const {
    IntervalAction* copy = action_->clone();
    return copy != nullptr ? create(copy) : nullptr;
}

RepeatForever* RepeatForever::reverse() const {
    IntervalAction* back = action_->reverse();
    return back != nullptr ? create(back) : nullptr;
}

void RepeatForever::start(Node* target) {
    Action::start(target);
    action_->start(target);
}

void RepeatForever::stop() {
    // Without a target the inner action is not running, so a repeated stop() does not reach it.
    if (target_ != nullptr) action_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    action_->step(dt);
    if (target_ == nullptr || !action_->isDone()) return;
    // Taken before the restart, while elapsed() still belongs to the finished round: a duration of
    // 1.0 and 1.3 elapsed leave 0.3 for the next round.
    float overshoot = action_->elapsed() - action_->duration();
    action_->stop();
    action_->start(target_);
    // One restart per step: an action of no duration runs once per frame.
    if (overshoot > 0.0f && action_->duration() > 0.0f) action_->step(overshoot);
}

}  // namespace brisk
