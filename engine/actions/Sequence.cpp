/*
 * Plays a list of actions end to end on one timeline. The start times are worked out once in
 * init(); update() turns t into a time, ends the actions which that time has passed and gives the
 * current one its own progress. The place in the list is kept between updates, so stop() has at
 * most one action to stop.
 */
#include "engine/actions/Sequence.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace brisk {

Sequence* Sequence::create(std::initializer_list<TimedAction*> actions) {
    return createInitialised<Sequence>(std::vector<TimedAction*>(actions));
}

Sequence* Sequence::create(const std::vector<TimedAction*>& actions) { return createInitialised<Sequence>(actions); }

Sequence::~Sequence() {
    for (TimedAction* action : actions_) action->release();
}

bool Sequence::init(const std::vector<TimedAction*>& actions) {
    // Checked before the first retain, so a refusal leaves nothing to release. It also covers
    // clone(), where a null copy makes the whole list refused.
    if (std::find(actions.begin(), actions.end(), nullptr) != actions.end()) {
        BRISK_LOG_ERROR("Sequence: a null action refused");
        return false;
    }
    float total = 0.0f;
    for (TimedAction* action : actions) {
        action->retain();
        actions_.push_back(action);
        // Durations 1, 0 and 2 give starts 0, 1 and 1, and a total of 3.
        starts_.push_back(total);
        total += action->duration();
    }
    return initInterval(total);
}

Sequence* Sequence::clone() const {
    std::vector<TimedAction*> copies;
    for (TimedAction* action : actions_) copies.push_back(action->clone());
    return create(copies);
}

Sequence* Sequence::reverse() const {
    std::vector<TimedAction*> reversed;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        TimedAction* back = (*it)->reverse();
        if (back == nullptr) return nullptr;
        reversed.push_back(back);
    }
    return create(reversed);
}

void Sequence::start(Node* target) {
    IntervalAction::start(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
    currentStarted_ = false;
    IntervalAction::stop();
}

void Sequence::update(float t) {
    float time = std::clamp(t, 0.0f, 1.0f) * duration_;
    bool atEnd = t >= 1.0f;
    while (target_ != nullptr && current_ < actions_.size()) {
        TimedAction* action = actions_[current_];
        if (!currentStarted_) {
            action->start(target_);
            currentStarted_ = true;
        }
        float begin = starts_[current_];
        float length = action->duration();
        // With durations 1 and 2, t = 0.5 is time 1.5: the first action ends and the second, which
        // begins at 1, is updated at 0.25. At the end every remaining action is finished, whatever
        // rounding did to the sums.
        if (!atEnd && time + kPartTolerance < begin + length) {
            action->update(length > 0.0f ? (time - begin) / length : 1.0f);
            return;
        }
        action->update(1.0f);
        // The action may have stopped the whole sequence (target_ is null then).
        if (target_ == nullptr) return;
        action->stop();
        currentStarted_ = false;
        ++current_;
    }
}

}  // namespace brisk
