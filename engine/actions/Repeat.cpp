/*
 * Maps the progress of one long interval onto consecutive rounds of a single inner action. The
 * fields done_ and innerStarted_ keep the place between updates, and start() resets both.
 */
#include "engine/actions/Repeat.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace brisk {

Repeat* Repeat::create(TimedAction* action, std::uint32_t times) { return createInitialised<Repeat>(action, times); }

Repeat::~Repeat() {
    if (action_ != nullptr) action_->release();
}

bool Repeat::init(TimedAction* action, std::uint32_t times) {
    if (action == nullptr || times == 0) {
        BRISK_LOG_ERROR("Repeat: needs an action and at least one time");
        return false;
    }
    action->retain();
    action_ = action;
    times_ = times;
    return initInterval(action->duration() * static_cast<float>(times));
}

Repeat* Repeat::clone() const {
    TimedAction* copy = action_->clone();
    return copy != nullptr ? create(copy, times_) : nullptr;
}

Repeat* Repeat::reverse() const {
    TimedAction* back = action_->reverse();
    return back != nullptr ? create(back, times_) : nullptr;
}

void Repeat::start(Node* target) {
    IntervalAction::start(target);
    done_ = 0;
    innerStarted_ = false;
}

void Repeat::stop() {
    if (innerStarted_) action_->stop();
    innerStarted_ = false;
    IntervalAction::stop();
}

void Repeat::update(float t) {
    float rounds = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(times_);
    bool atEnd = t >= 1.0f;
    while (target_ != nullptr && done_ < times_) {
        if (!innerStarted_) {
            action_->start(target_);
            innerStarted_ = true;
        }
        float within = rounds - static_cast<float>(done_);
        // One large step can finish several rounds: with 4 times and done_ 0, t = 0.625 gives 2.5
        // rounds, so two end and the third is updated at 0.5. The tolerance ends a round that
        // rounding leaves just short, and the next one may then see a slightly negative value,
        // hence the clamp to 0.
        if (!atEnd && within + kPartTolerance < 1.0f) {
            action_->update(std::max(0.0f, within));
            return;
        }
        action_->update(1.0f);
        // If the inner update stopped this action, stop() has already stopped the inner one.
        if (target_ == nullptr) return;
        action_->stop();
        innerStarted_ = false;
        ++done_;
    }
}

}  // namespace brisk
