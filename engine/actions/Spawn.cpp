/*
 * Starts its actions together and gives each its own progress on a shared clock. In update(), an
 * action whose own duration is reached gets a last update at 1 and is stopped while longer ones go
 * on. The finished_ flags keep later updates and stop() from touching it again.
 */
#include "engine/actions/Spawn.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace brisk {

Spawn* Spawn::create(std::initializer_list<TimedAction*> actions) {
    return createInitialised<Spawn>(std::vector<TimedAction*>(actions));
}

Spawn* Spawn::create(const std::vector<TimedAction*>& actions) { return createInitialised<Spawn>(actions); }

Spawn::~Spawn() {
    for (TimedAction* action : actions_) action->release();
}

bool Spawn::init(const std::vector<TimedAction*>& actions) {
    // Checked before the first retain, so a refused list has nothing to release.
    if (std::find(actions.begin(), actions.end(), nullptr) != actions.end()) {
        BRISK_LOG_ERROR("Spawn: a null action refused");
        return false;
    }
    float longest = 0.0f;
    for (TimedAction* action : actions) {
        action->retain();
        actions_.push_back(action);
        longest = std::max(longest, action->duration());
    }
    finished_.assign(actions_.size(), false);
    return initInterval(longest);
}

Spawn* Spawn::clone() const {
    std::vector<TimedAction*> copies;
    for (TimedAction* action : actions_) copies.push_back(action->clone());
    return create(copies);
}

Spawn* Spawn::reverse() const {
    std::vector<TimedAction*> reversed;
    for (TimedAction* action : actions_) {
        TimedAction* back = action->reverse();
        if (back == nullptr) return nullptr;
        reversed.push_back(back);
    }
    return create(reversed);
}

void Spawn::start(Node* target) {
    IntervalAction::start(target);
    finished_.assign(actions_.size(), false);
    for (TimedAction* action : actions_) {
        // Starting an action may stop this one; the remaining actions are then left unstarted.
        if (target_ == nullptr) return;
        action->start(target);
    }
}

void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (!finished_[i]) actions_[i]->stop();
        finished_[i] = true;
    }
    IntervalAction::stop();
}

void Spawn::update(float t) {
    float time = t * duration_;
    for (std::size_t i = 0; i < actions_.size() && target_ != nullptr; ++i) {
        if (finished_[i]) continue;
        TimedAction* action = actions_[i];
        float length = action->duration();
        // With durations 1 and 2, t = 0.75 is time 1.5: the first action ends and the second is
        // updated at 0.75. An action of no duration ends on the first update, which also avoids
        // dividing by zero.
        bool ends = t >= 1.0f || length <= 0.0f || time >= length;
        action->update(ends ? 1.0f : time / length);
        // A null target means the update stopped this action, and stop() has then already stopped
        // and marked the others too.
        if (ends && target_ != nullptr) {
            finished_[i] = true;
            action->stop();
        }
    }
}

}  // namespace brisk
