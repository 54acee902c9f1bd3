/*
 * Scales the time handed to an inner action, which does the work and decides when this one is
 * done.
 */
#include "engine/actions/Speed.h"

#include "engine/base/Log.h"

namespace brisk {

Speed* Speed::create(Action* action, float speed) { return createInitialised<Speed>(action, speed); }

Speed::~Speed() {
    if (action_ != nullptr) action_->release();
}

bool Speed::init(Action* action, float speed) {
    if (action == nullptr) {
        BRISK_LOG_ERROR("Speed: needs an action");
        return false;
    }
    action->retain();
    action_ = action;
    speed_ = speed;
    return true;
}

Speed* Speed::clone() const {
    Action* copy = action_->clone();
    return copy != nullptr ? create(copy, speed_) : nullptr;
}

Speed* Speed::reverse() const {
    Action* back = action_->reverse();
    return back != nullptr ? create(back, speed_) : nullptr;
}

void Speed::start(Node* target) {
    Action::start(target);
    action_->start(target);
}

void Speed::stop() {
    // The inner action is stopped only while a target is set, so a repeated stop() does not reach
    // it.
    if (target_ != nullptr) action_->stop();
    Action::stop();
}

void Speed::step(float dt) { action_->step(dt * speed_); }

}  // namespace brisk
