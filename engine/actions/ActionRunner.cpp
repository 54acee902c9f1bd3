#include "engine/actions/ActionRunner.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/base/Assert.h"
#include "engine/base/FrameQueue.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace brisk {

ActionRunner* ActionRunner::create() { return createInitialised<ActionRunner>(); }

ActionRunner::ActionRunner() = default;

ActionRunner::~ActionRunner() {
    removeAllActions();
    sweep();
}

void ActionRunner::addAction(Action* action, Node* target, bool paused) {
    if (action == nullptr || target == nullptr) {
        BRISK_LOG_ERROR("ActionRunner: addAction without an action or a target");
        return;
    }
    if (!BRISK_ASSERT(action->target() == nullptr, "ActionRunner: the action already runs on a node; clone it to run it twice"))
        return;
    if (!BRISK_ASSERT(!FrameQueue::shared().isOffFrameThread(), "ActionRunner: addAction outside the frame thread refused"))
        return;
    TargetActions* record = recordFor(target);
    if (record == nullptr) {
        records_.push_back(std::make_unique<TargetActions>());
        record = records_.back().get();
        record->target = target;
        byTarget_[target] = record;
    }
    record->paused = paused;
    action->retain();
    record->actions.push_back(action);
    ++record->running;
    ++slots_;
    action->start(target);
}

void ActionRunner::removeAction(Action* action) {
    TargetActions* record = action != nullptr ? recordFor(action->target()) : nullptr;
    if (record != nullptr) {
        auto it = std::find(record->actions.begin(), record->actions.end(), action);
        if (it != record->actions.end()) removeAt(*record, static_cast<std::size_t>(it - record->actions.begin()));
    }
    compact();
}

void ActionRunner::removeAllActionsFromTarget(Node* target) {
    if (TargetActions* record = recordFor(target)) {
        for (std::size_t i = 0; i < record->actions.size(); ++i) {
            if (record->actions[i] != nullptr) removeAt(*record, i);
        }
        retire(*record);
    }
    compact();
}

void ActionRunner::removeActionByTag(int tag, Node* target) { removeByTag(tag, target, false); }

void ActionRunner::removeAllActionsByTag(int tag, Node* target) { removeByTag(tag, target, true); }

void ActionRunner::removeByTag(int tag, Node* target, bool all) {
    if (TargetActions* record = recordFor(target)) {
        for (std::size_t i = 0; i < record->actions.size(); ++i) {
            Action* action = record->actions[i];
            if (action == nullptr || action->tag() != tag) continue;
            removeAt(*record, i);
            if (!all) break;
        }
    }
    compact();
}

void ActionRunner::removeAllActions() {
    std::vector<Node*> targets;
    for (auto& record : records_) {
        if (!record->dead) targets.push_back(record->target);
    }
    for (Node* target : targets) removeAllActionsFromTarget(target);
}

Action* ActionRunner::actionByTag(int tag, const Node* target) const {
    TargetActions* record = recordFor(target);
    if (record == nullptr) return nullptr;
    for (Action* action : record->actions) {
        if (action != nullptr && action->tag() == tag) return action;
    }
    return nullptr;
}

std::size_t ActionRunner::runningActionCount(const Node* target) const {
    TargetActions* record = recordFor(target);
    if (record == nullptr) return 0;
    return static_cast<std::size_t>(
        std::count_if(record->actions.begin(), record->actions.end(), [](Action* a) { return a != nullptr; }));
}

std::size_t ActionRunner::totalActionCount() const {
    std::size_t count = 0;
    for (auto& pair : byTarget_) count += runningActionCount(pair.first);
    return count;
}

void ActionRunner::pauseTarget(Node* target) {
    if (TargetActions* record = recordFor(target)) record->paused = true;
}

void ActionRunner::resumeTarget(Node* target) {
    if (TargetActions* record = recordFor(target)) record->paused = false;
}

bool ActionRunner::isTargetPaused(const Node* target) const {
    TargetActions* record = recordFor(target);
    return record != nullptr && record->paused;
}

void ActionRunner::update(float dt) {
    if (stepping_) return;
    sweep();
    stepping_ = true;
    // Records added during the tick are appended and wait; removed ones are only flagged.
    for (std::size_t r = 0, count = records_.size(); r < count; ++r) {
        TargetActions& record = *records_[r];
        if (record.dead || record.paused) continue;
        Node* target = record.target;
        target->retain();
        for (std::size_t i = 0, n = record.actions.size(); i < n && !record.dead; ++i) {
            Action* action = record.actions[i];
            if (action == nullptr) continue;
            action->step(dt);
            // The step may have stopped it, or every action of the target, or paused the target.
            if (record.dead) break;
            if (record.actions[i] == action && action->isDone()) removeAt(record, i);
            if (record.paused) break;
        }
        target->release();
    }
    stepping_ = false;
    compact();
}

ActionRunner::TargetActions* ActionRunner::recordFor(const Node* target) const {
    if (target == nullptr) return nullptr;
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

void ActionRunner::removeAt(TargetActions& record, std::size_t index) {
    Action* action = record.actions[index];
    record.actions[index] = nullptr;
    --record.running;
    ++garbage_;
    action->stop();
    // Released after the tick: it may be the action whose step is running.
    released_.push_back(action);
    if (record.running == 0) retire(record);
}

void ActionRunner::retire(TargetActions& record) {
    if (record.dead) return;
    record.dead = true;
    ++garbage_;
    auto it = byTarget_.find(record.target);
    if (it != byTarget_.end() && it->second == &record) byTarget_.erase(it);
}

void ActionRunner::compact() {
    if (stepping_) return;
    if (garbage_ * 2 > records_.size() + slots_) sweep();
    // Releasing may destroy actions whose destructors release nodes that remove more actions.
    while (!released_.empty()) {
        std::vector<Action*> batch;
        batch.swap(released_);
        for (Action* action : batch) action->release();
    }
}

void ActionRunner::sweep() {
    if (stepping_ || garbage_ == 0) return;
    garbage_ = 0;
    slots_ = 0;
    for (auto& record : records_) {
        auto& list = record->actions;
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
        slots_ += list.size();
    }
    records_.erase(std::remove_if(records_.begin(), records_.end(),
                                  [](const std::unique_ptr<TargetActions>& r) { return r->dead; }),
                   records_.end());
    compact();
}

}  // namespace brisk
