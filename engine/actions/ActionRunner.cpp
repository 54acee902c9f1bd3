#include "engine/actions/ActionRunner.h"

#include <algorithm>
#include <typeinfo>

#include "engine/actions/Action.h"
#include "engine/actions/RepeatForever.h"
#include "engine/base/Assert.h"
#include "engine/base/FrameQueue.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace brisk {

namespace {
// How many records ahead of the stepping one the walk prefetches.
constexpr std::size_t kLookAhead = 8;
}  // namespace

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
    auto inserted = byTarget_.emplace(target, static_cast<std::uint32_t>(records_.size()));
    if (inserted.second) {
        records_.emplace_back();
        records_.back().target = target;
    }
    const std::uint32_t index = inserted.first->second;
    TargetActions& record = records_[index];
    record.paused = paused;
    action->retain();
    record.append(Slot{action, kNoRun});
    const std::size_t slot = record.slots - 1;
    ++record.running;
    ++running_;
    ++slots_;
    action->start(target);
    // Started, a plain tween hands its state to a run (unless the start already stopped it).
    if (slot < records_[index].slots && records_[index].at(slot).action == action) {
        records_[index].at(slot).run = startRun(action, target);
    }
}

void ActionRunner::removeAction(Action* action) {
    const std::uint32_t record = action != nullptr ? recordFor(action->target()) : kNoRecord;
    if (record != kNoRecord) {
        const TargetActions& actions = records_[record];
        for (std::size_t slot = 0; slot < actions.slots; ++slot) {
            if (actions.at(slot).action == action) {
                removeAt(record, slot);
                break;
            }
        }
    }
    compact();
}

void ActionRunner::removeAllActionsFromTarget(Node* target) {
    const std::uint32_t record = recordFor(target);
    if (record != kNoRecord) {
        // Indexing: a stop may start actions elsewhere and so move the records.
        for (std::size_t slot = 0; slot < records_[record].slots; ++slot) {
            if (records_[record].at(slot).action != nullptr) removeAt(record, slot);
        }
        retire(record);
    }
    compact();
}

void ActionRunner::removeActionByTag(int tag, Node* target) { removeByTag(tag, target, false); }

void ActionRunner::removeAllActionsByTag(int tag, Node* target) { removeByTag(tag, target, true); }

void ActionRunner::removeByTag(int tag, Node* target, bool all) {
    const std::uint32_t record = recordFor(target);
    if (record != kNoRecord) {
        for (std::size_t slot = 0; slot < records_[record].slots; ++slot) {
            Action* action = records_[record].at(slot).action;
            if (action == nullptr || action->tag() != tag) continue;
            removeAt(record, slot);
            if (!all) break;
        }
    }
    compact();
}

void ActionRunner::removeAllActions() {
    std::vector<Node*> targets;
    for (const TargetActions& record : records_) {
        if (!record.dead) targets.push_back(record.target);
    }
    for (Node* target : targets) removeAllActionsFromTarget(target);
}

Action* ActionRunner::actionByTag(int tag, const Node* target) const {
    const std::uint32_t record = recordFor(target);
    if (record == kNoRecord) return nullptr;
    const TargetActions& actions = records_[record];
    for (std::size_t slot = 0; slot < actions.slots; ++slot) {
        Action* action = actions.at(slot).action;
        if (action != nullptr && action->tag() == tag) return action;
    }
    return nullptr;
}

std::size_t ActionRunner::runningActionCount(const Node* target) const {
    const std::uint32_t record = recordFor(target);
    return record == kNoRecord ? 0 : records_[record].running;
}

std::size_t ActionRunner::totalActionCount() const { return running_; }

void ActionRunner::pauseTarget(Node* target) {
    const std::uint32_t record = recordFor(target);
    if (record != kNoRecord) records_[record].paused = true;
}

void ActionRunner::resumeTarget(Node* target) {
    const std::uint32_t record = recordFor(target);
    if (record != kNoRecord) records_[record].paused = false;
}

bool ActionRunner::isTargetPaused(const Node* target) const {
    const std::uint32_t record = recordFor(target);
    return record != kNoRecord && records_[record].paused;
}

void ActionRunner::update(float dt) {
    if (stepping_) return;
    sweep();
    stepping_ = true;
    // Records added during the tick are appended and wait; removed ones are only flagged. A step may
    // start actions on a new target and so move the records: they are indexed afresh after each step.
    for (std::size_t r = 0, count = records_.size(); r < count; ++r) {
        prefetchAhead(r, count);
        if (records_[r].dead || records_[r].paused) continue;
        Node* target = records_[r].target;
        target->retain();
        for (std::size_t slot = 0, n = records_[r].slots; slot < n; ++slot) {
            const Slot current = records_[r].at(slot);
            if (current.action == nullptr) continue;
            if (current.run != kNoRun) {
                stepRun(current.run, dt);
            } else {
                current.action->step(dt);
            }
            // The step may have stopped it, or every action of the target, or paused the target.
            if (records_[r].dead) break;
            if (records_[r].at(slot).action == current.action &&
                (current.run != kNoRun ? runIsDone(current.run) : current.action->isDone())) {
                removeAt(static_cast<std::uint32_t>(r), slot);
            }
            if (records_[r].dead || records_[r].paused) break;
        }
        target->release();
    }
    stepping_ = false;
    compact();
}

void ActionRunner::TargetActions::append(Slot slot) {
    if (slots == 0) {
        first = slot;
    } else {
        more.push_back(slot);
    }
    ++slots;
}

void ActionRunner::TargetActions::dropEmptySlots() {
    std::size_t kept = 0;
    for (std::size_t slot = 0; slot < slots; ++slot) {
        if (at(slot).action != nullptr) at(kept++) = at(slot);
    }
    slots = static_cast<std::uint32_t>(kept);
    more.resize(kept > 0 ? kept - 1 : 0);
}

void ActionRunner::prefetchAhead(std::size_t record, std::size_t count) const {
    // Targets and actions lie all over the heap: ask for those of the record a few steps ahead while
    // this one steps.
    if (record + kLookAhead < count) {
        const TargetActions& ahead = records_[record + kLookAhead];
        __builtin_prefetch(ahead.target);
        if (ahead.first.run != kNoRun) {
            __builtin_prefetch(&runs_[ahead.first.run]);
        } else if (ahead.first.action != nullptr) {
            __builtin_prefetch(ahead.first.action);
        }
    }
}

std::uint32_t ActionRunner::recordFor(const Node* target) const {
    if (target == nullptr) return kNoRecord;
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? kNoRecord : it->second;
}

void ActionRunner::removeAt(std::uint32_t index, std::size_t slot) {
    TargetActions& record = records_[index];
    const Slot removed = record.at(slot);
    record.at(slot) = Slot{};
    --record.running;
    --running_;
    ++garbage_;
    // Released after the tick: it may be the action whose step is running.
    released_.push_back(removed.action);
    if (record.running == 0) retire(index);
    if (removed.run != kNoRun) endRun(removed.run);
    // Last: a stop may start actions elsewhere, and so move the records.
    removed.action->stop();
}

std::uint32_t ActionRunner::startRun(Action* action, Node* target) {
    // Only the plain kinds themselves: a class of its own derived from them keeps its own steps.
    Tween* tween = nullptr;
    bool forever = false;
    if (typeid(*action) == typeid(Tween)) {
        tween = static_cast<Tween*>(action);
    } else if (typeid(*action) == typeid(RepeatForever)) {
        IntervalAction* inner = static_cast<RepeatForever*>(action)->inner();
        if (inner != nullptr && typeid(*inner) == typeid(Tween)) tween = static_cast<Tween*>(inner);
        forever = true;
    }
    if (tween == nullptr || tween->target() != target) return kNoRun;
    TweenRun run;
    run.target = target;
    run.tween = tween;
    run.elapsed = static_cast<IntervalAction*>(tween)->elapsed_;
    run.duration = tween->duration();
    run.from = tween->from_;
    run.to = tween->to_;
    run.value = tween->value_;
    run.property = tween->property_;
    run.mode = tween->mode_;
    run.forever = forever;
    if (!freeRuns_.empty()) {
        const std::uint32_t place = freeRuns_.back();
        freeRuns_.pop_back();
        runs_[place] = run;
        return place;
    }
    runs_.push_back(run);
    return static_cast<std::uint32_t>(runs_.size() - 1);
}

namespace {

// One step of a tween's time and state, as IntervalAction::step and Tween::update make it.
template <typename Run>
void stepTween(Run& run, float dt) {
    run.elapsed += dt;
    float t = 1.0f;
    if (run.duration > 0.0f && run.elapsed + IntervalAction::kTimeTolerance < run.duration)
        t = run.elapsed > 0.0f ? run.elapsed / run.duration : 0.0f;
    // The end state is set exactly, not as a sum that rounding may miss.
    Tween::write(run.target, run.property, t == 1.0f ? run.to : run.from + (run.to - run.from) * t);
}

}  // namespace

void ActionRunner::stepRun(std::uint32_t index, float dt) {
    stepTween(runs_[index], dt);
    // The rest is RepeatForever's step. Indexed afresh: the node's setter may have started actions
    // (and so grown the runs) or stopped this one.
    TweenRun& run = runs_[index];
    if (!run.forever || run.stopped || run.elapsed + IntervalAction::kTimeTolerance < run.duration) return;
    const float overshoot = run.elapsed - run.duration;
    // Started again from the node's present state, like the tween's own start.
    run.elapsed = 0.0f;
    Tween::startAndEnd(run.target, run.property, run.mode, run.value, run.from, run.to);
    // One restart per step: a tween of no duration runs once per frame.
    if (overshoot > 0.0f && run.duration > 0.0f) stepTween(run, overshoot);
}

bool ActionRunner::runIsDone(std::uint32_t index) const {
    const TweenRun& run = runs_[index];
    return !run.forever && run.elapsed + IntervalAction::kTimeTolerance >= run.duration;
}

void ActionRunner::endRun(std::uint32_t index) {
    TweenRun& run = runs_[index];
    Tween* tween = run.tween;
    static_cast<IntervalAction*>(tween)->elapsed_ = run.elapsed;
    tween->from_ = run.from;
    tween->to_ = run.to;
    run = TweenRun{};
    run.stopped = true;
    // Its place is reused only after the tick: the walk may still be inside its step.
    (stepping_ ? endedRuns_ : freeRuns_).push_back(index);
}

void ActionRunner::retire(std::uint32_t index) {
    TargetActions& record = records_[index];
    if (record.dead) return;
    record.dead = true;
    ++garbage_;
    auto it = byTarget_.find(record.target);
    if (it != byTarget_.end() && it->second == index) byTarget_.erase(it);
}

void ActionRunner::compact() {
    if (stepping_) return;
    freeRuns_.insert(freeRuns_.end(), endedRuns_.begin(), endedRuns_.end());
    endedRuns_.clear();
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
    std::size_t kept = 0;
    for (std::size_t r = 0; r < records_.size(); ++r) {
        TargetActions& record = records_[r];
        if (record.dead) continue;
        record.dropEmptySlots();
        slots_ += record.slots;
        if (kept != r) {
            records_[kept] = std::move(record);
            byTarget_[records_[kept].target] = static_cast<std::uint32_t>(kept);
        }
        ++kept;
    }
    records_.resize(kept);
    compact();
}

}  // namespace brisk
