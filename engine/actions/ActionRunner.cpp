/*
 * Steps the actions of many nodes once per tick. A target has a record of slots in `records_`,
 * found through `byTarget_`, and under the same index an entry in `walk_` that tells `update` how
 * to step it. Plain tweens and delays, and sequences or repeats of them, are copied by `startRun`
 * into flat arrays, stepped there, and written back by `endRun`. During a tick a removal empties
 * slots and flags records without moving them; `compact` and `sweep` reclaim places and release
 * references afterwards, so indices hold while the walk runs.
 */
#include "engine/actions/ActionRunner.h"

#include <algorithm>
#include <typeinfo>

#include "engine/actions/Action.h"
#include "engine/actions/Delay.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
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
    // Stops what still runs and writes run state back to the objects; the sweep then drops records
    // that `compact` left below its threshold.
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
    // `emplace` leaves an existing entry alone, so `second` tells whether the target is new. The
    // index offered is the one the next pushed record gets, and `records_` and `walk_` grow
    // together to share it.
    auto inserted = byTarget_.emplace(target, static_cast<std::uint32_t>(records_.size()));
    if (inserted.second) {
        records_.emplace_back();
        records_.back().target = target;
        walk_.emplace_back();
    }
    const std::uint32_t index = inserted.first->second;
    TargetActions& record = records_[index];
    // The flag belongs to the target as a whole, so the latest add also decides for actions that
    // were there before: adding with `paused` false resumes them.
    record.paused = paused;
    // This is the slot's reference. `removeAt` passes it to `released_`, and `compact` gives it
    // up.
    action->retain();
    // Filed before it is started, so that a start which removes the action again finds it in its
    // slot with the counts already right.
    record.append(Slot{action, 0, Steps::Object});
    const std::size_t slot = record.slots - 1;
    ++record.running;
    ++running_;
    ++slots_;
    // The start may add actions and move the records, so `record` is not used after this call.
    action->start(target);
    // Started, a common action hands its state to a run (unless the start already stopped it).
    if (slot < records_[index].slots && records_[index].at(slot).action == action) {
        records_[index].at(slot) = startRun(action, target);
    }
    noteWalk(index);
}

void ActionRunner::removeAction(Action* action) {
    // The action's own target leads to its record, so an action that is null or has no target
    // matches nothing.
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
            // Empty slots are earlier removals awaiting a sweep. The bound is read again each
            // round, so an action that a stop appends to this record is removed too.
            if (records_[record].at(slot).action != nullptr) removeAt(record, slot);
        }
        // Returns early when removing the last running action has already retired the record.
        retire(record);
    }
    compact();
}

void ActionRunner::removeActionByTag(int tag, Node* target) { removeByTag(tag, target, false); }

void ActionRunner::removeAllActionsByTag(int tag, Node* target) { removeByTag(tag, target, true); }

// Slots keep the order of adding, so without `all` the oldest match goes. The tag is compared as
// it is: passing `kNoTag` matches untagged actions.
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
    // The targets are copied first because removing changes `records_`. An action that a stop
    // starts on a node outside this copy is left running.
    std::vector<Node*> targets;
    for (const TargetActions& record : records_) {
        if (!record.dead) targets.push_back(record.target);
    }
    for (Node* target : targets) removeAllActionsFromTarget(target);
}

// Returns the oldest match, without adding a reference for the caller.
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
    // `running` leaves out slots already emptied, which `slots` still counts until the next sweep.
    return record == kNoRecord ? 0 : records_[record].running;
}

std::size_t ActionRunner::totalActionCount() const { return running_; }

void ActionRunner::pauseTarget(Node* target) {
    const std::uint32_t record = recordFor(target);
    // Without a record there is nowhere to keep the flag, so pausing a node that has no actions
    // does not affect actions added later.
    if (record == kNoRecord) return;
    records_[record].paused = true;
    // The walk reads its entry, not the record, so the pause takes effect through this call, even
    // in the current tick if the walk has not reached the target yet.
    noteWalk(record);
}

void ActionRunner::resumeTarget(Node* target) {
    const std::uint32_t record = recordFor(target);
    if (record == kNoRecord) return;
    records_[record].paused = false;
    noteWalk(record);
}

bool ActionRunner::isTargetPaused(const Node* target) const {
    const std::uint32_t record = recordFor(target);
    return record != kNoRecord && records_[record].paused;
}

// Forced inline: the walk runs it for nearly every action.
[[gnu::always_inline]] inline bool ActionRunner::stepTween(std::uint32_t index, float dt) {
    // IntervalAction::step and Tween::update, then RepeatForever's test for the end of a round.
    TweenStep& step = tweenSteps_[index];
    const TweenRun& run = tweens_[index];
    const float elapsed = step.elapsed + dt;
    const float duration = step.duration;
    // Stored before the write: a setter may remove this action, and `endRun` then copies the time
    // from here.
    step.elapsed = elapsed;
    // For a duration of 1.0, an elapsed time of 0.25 gives 0.25. A time of 1.2 gives exactly 1,
    // and the 0.2 too much stays in `step.elapsed` for `restartTween`.
    const float t = IntervalAction::progress(elapsed, duration);
    // Asked before the write, which cannot change the time; in the common case nothing is left to do
    // after it.
    if (!IntervalAction::isDoneAt(elapsed, duration)) {
        if (run.writes) Tween::writeAt(run.target, run.property, step.from, step.to, t);
        return false;
    }
    if (run.writes) Tween::writeAt(run.target, run.property, step.from, step.to, t);
    return endOfTween(index);
}

// The tween's step as stepTween takes it, written fields-only: nothing else runs, so nothing can
// stop the run or move the arrays before the end of its round.
template <ActionRunner::Walk kWalk>
[[gnu::always_inline]] inline bool ActionRunner::stepFieldsTween(std::uint32_t index, Node* target, float dt) {
    TweenStep& step = tweenSteps_[index];
    const float elapsed = step.elapsed + dt;
    const float duration = step.duration;
    step.elapsed = elapsed;
    const float t = IntervalAction::progress(elapsed, duration);
    using Property = Tween::Property;
    // The property is fixed at compile time, so an instance contains at most one of these writes.
    // The delay's instance has none and just advances the time.
    if constexpr (kWalk == Walk::FieldsPosition) Tween::writeProperty<true, Property::Position>(target, step.from, step.to, t);
    if constexpr (kWalk == Walk::FieldsScale) Tween::writeProperty<true, Property::Scale>(target, step.from, step.to, t);
    if constexpr (kWalk == Walk::FieldsRotation) Tween::writeProperty<true, Property::Rotation>(target, step.from, step.to, t);
    if constexpr (kWalk == Walk::FieldsRotation3D) Tween::writeProperty<true, Property::Rotation3D>(target, step.from, step.to, t);
    // The order of the operands matters: `endOfTween` restarts a forever tween, so it may run only
    // once the round is over.
    return IntervalAction::isDoneAt(elapsed, duration) && endOfTween(index);
}

// Returns whether the action has ended. Runs are stepped in the arrays, and the object's own
// elapsed time stays as it was until `endRun` writes it back.
[[gnu::always_inline]] inline bool ActionRunner::stepSlot(const Slot& slot, float dt) {
    switch (slot.steps) {
        case Steps::Tween: return stepTween(slot.run, dt);
        case Steps::Composite: return stepComposite(slot.run, dt);
        case Steps::Object: break;
    }
    slot.action->step(dt);
    // The action still exists here even if its own step removed it, because `released_` keeps the
    // reference until the tick is over.
    return slot.action->isDone();
}

[[gnu::always_inline]] inline void ActionRunner::stepEntry(const WalkEntry*& entries, std::size_t r, float dt) {
    // Copied, since the step may rewrite this entry through `noteWalk` or move the whole array.
    const WalkEntry entry = entries[r];
    const std::uint32_t index = static_cast<std::uint32_t>(r);
    bool ended = false;
    switch (entry.walk) {
        case Walk::Skip: return;
        case Walk::FieldsPosition: ended = stepFieldsTween<Walk::FieldsPosition>(entry.run, entry.target, dt); break;
        case Walk::FieldsScale: ended = stepFieldsTween<Walk::FieldsScale>(entry.run, entry.target, dt); break;
        case Walk::FieldsRotation: ended = stepFieldsTween<Walk::FieldsRotation>(entry.run, entry.target, dt); break;
        case Walk::FieldsRotation3D: ended = stepFieldsTween<Walk::FieldsRotation3D>(entry.run, entry.target, dt); break;
        case Walk::FieldsDelay: ended = stepFieldsTween<Walk::FieldsDelay>(entry.run, entry.target, dt); break;
        case Walk::FieldsComposite: ended = stepComposite(entry.run, dt); break;
        case Walk::Slots:
            stepHeld(index, entry.target, dt);
            // Steps of slots can add records and reallocate `walk_`, so the caller's pointer is
            // refreshed. `stepHeld` has already removed what ended, hence the return.
            entries = walk_.data();
            return;
        default:
            // noteWalk sets no other value; saying so spares the jump table its range check.
            __builtin_unreachable();
    }
    // `entry.slot` is where the single running action sits, which need not be 0 when emptied slots
    // come before it.
    if (ended) removeAt(index, entry.slot);
}

void ActionRunner::update(float dt) {
    // A step that calls `update` again changes nothing, since the outer walk is still using the
    // arrays.
    if (stepping_) return;
    // Drops what was removed since the last sweep, so the walk does not pass over it. It has to
    // come before the flag is set, because `sweep` returns at once while stepping.
    sweep();
    stepping_ = true;
    // Records added during the tick are appended and wait; removed ones are only flagged. A step may
    // start actions on a new target and so move the records: they are indexed afresh after each step.
    // The walk entries move only when a step adds a record, which only the steps of slots can.
    const WalkEntry* entries = walk_.data();
    const std::size_t count = walk_.size();
    // Targets lie all over the heap: ask for the one a few records ahead while this one steps (the
    // last few have none ahead, and take the second loop).
    const std::size_t lookingAhead = count > kLookAhead ? count - kLookAhead : 0;
    std::size_t r = 0;
    // With 20 records this loop steps 0 to 11 and prefetches up to entry 19, and the next one
    // steps 12 to 19. With 8 or fewer, the second loop does all the work.
    for (; r < lookingAhead; ++r) {
        __builtin_prefetch(entries[r + kLookAhead].target);
        stepEntry(entries, r, dt);
    }
    for (; r < count; ++r) stepEntry(entries, r, dt);
    // Cleared before `compact`, which does nothing while the flag is set.
    stepping_ = false;
    compact();
}

void ActionRunner::stepHeld(std::uint32_t index, Node* target, float dt) {
    // Keeps the node alive through its own steps, one of which may give up the last other
    // reference to it.
    target->retain();
    const TargetActions& record = records_[index];
    if (record.slots == 1) {
        // The common case: one action.
        const Slot only = record.first;
        if (stepSlot(only, dt)) {
            // Unless the step stopped it already.
            const TargetActions& after = records_[index];
            if (!after.dead && after.first.action == only.action) removeAt(index, 0);
        }
    } else {
        stepSlots(index, dt);
    }
    target->release();
}

void ActionRunner::stepSlots(std::uint32_t r, float dt) {
    // `n` is read once, so an action appended to this target during its own steps waits for the
    // next tick. One added to an existing record the walk has yet to reach is stepped in this
    // tick.
    for (std::size_t slot = 0, n = records_[r].slots; slot < n; ++slot) {
        // A copy, because the step may empty the slot or move the records, and the comparison
        // below needs the action that was stepped.
        const Slot current = records_[r].at(slot);
        if (current.action == nullptr) continue;
        const bool ended = stepSlot(current, dt);
        // The step may have stopped it, or every action of the target, or paused the target.
        if (records_[r].dead) break;
        if (ended && records_[r].at(slot).action == current.action) removeAt(r, slot);
        // A pause takes hold at once: the remaining slots are not stepped until the target is
        // resumed.
        if (records_[r].dead || records_[r].paused) break;
    }
}

// The first slot lives in the record itself, so a target with one action leaves `more` empty. A
// later slot n is entry n - 1 of `more`.
void ActionRunner::TargetActions::append(Slot slot) {
    if (slots == 0) {
        first = slot;
    } else {
        more.push_back(slot);
    }
    ++slots;
}

// Closes the gaps without changing the order, so actions keep stepping in the order they were
// added. Slots A, empty, C become A, C, with `slots` at 2 and one entry in `more`.
void ActionRunner::TargetActions::dropEmptySlots() {
    std::size_t kept = 0;
    for (std::size_t slot = 0; slot < slots; ++slot) {
        if (at(slot).action != nullptr) at(kept++) = at(slot);
    }
    slots = static_cast<std::uint32_t>(kept);
    // `kept` is unsigned, so taking 1 from 0 would ask for a huge size.
    more.resize(kept > 0 ? kept - 1 : 0);
}


ActionRunner::Walk ActionRunner::fieldsWalk(const TweenRun& run) {
    // Tested before the property, which `takeTweenValues` does not fill in for a delay.
    if (!run.writes) return Walk::FieldsDelay;
    switch (run.property) {
        case Tween::Property::Position: return Walk::FieldsPosition;
        case Tween::Property::Scale: return Walk::FieldsScale;
        case Tween::Property::Rotation: return Walk::FieldsRotation;
        case Tween::Property::Rotation3D: return Walk::FieldsRotation3D;
        case Tween::Property::Opacity:
        case Tween::Property::Color: break;
    }
    return Walk::Slots;  // never fields-only
}

// Rebuilds the walk entry from the record, and must run after a change to its slots, running
// count, pause flag or death. A dead or paused record keeps the default entry. One live action
// whose run is fields-only is stepped straight from the entry; otherwise the walk goes through the
// slots.
void ActionRunner::noteWalk(std::uint32_t index) {
    const TargetActions& record = records_[index];
    WalkEntry& entry = walk_[index];
    entry = WalkEntry{};
    entry.target = record.target;
    if (record.dead || record.paused) return;
    entry.walk = Walk::Slots;
    if (record.running != 1) return;
    // `entry.slot` has 16 bits. A single live action beyond slot 65535 keeps the `Slots` walk,
    // which does not use that field.
    for (std::uint32_t slot = 0; slot < record.slots && slot <= UINT16_MAX; ++slot) {
        const Slot& live = record.at(slot);
        if (live.action == nullptr) continue;
        if (live.steps == Steps::Tween && tweens_[live.run].fieldsOnly) entry.walk = fieldsWalk(tweens_[live.run]);
        if (live.steps == Steps::Composite && runs_[live.run].fieldsOnly) entry.walk = Walk::FieldsComposite;
        entry.run = live.run;
        entry.slot = static_cast<std::uint16_t>(slot);
        return;
    }
}

std::uint32_t ActionRunner::recordFor(const Node* target) const {
    if (target == nullptr) return kNoRecord;
    auto it = byTarget_.find(target);
    // `retire` erases the map entry, so a dead record is not found here even though it stays in
    // `records_` until a sweep.
    return it == byTarget_.end() ? kNoRecord : it->second;
}

void ActionRunner::removeAt(std::uint32_t index, std::size_t slot) {
    TargetActions& record = records_[index];
    const Slot removed = record.at(slot);
    // Emptied in place, not erased, so that slot indices held by loops further up the stack still
    // mean the same.
    record.at(slot) = Slot{};
    --record.running;
    --running_;
    ++garbage_;
    // Released after the tick: it may be the action whose step is running.
    released_.push_back(removed.action);
    // Done before the stop, so that an action the stop adds to this target opens a new record
    // instead of joining a dead one.
    if (record.running == 0) retire(index);
    // Writes the run's progress back first, so the object's own `stop` below acts on its present
    // state.
    if (removed.steps != Steps::Object) endRun(removed);
    noteWalk(index);
    // Last: a stop may start actions elsewhere, and so move the records.
    removed.action->stop();
}

namespace {

// The two kinds that can be stepped as bare numbers: a tween writes one property, a delay just
// lets time pass.
bool isPart(const Action* action) { return typeid(*action) == typeid(Tween) || typeid(*action) == typeid(Delay); }

}  // namespace

// Peels an already started action from the outside in: an optional RepeatForever, an optional
// Repeat, then a Sequence of parts or a lone part. A RepeatForever around a Repeat of a Tween
// gives the Repeat as `timed`, the Tween as `body`, and a composite of shape `RepeatedPart`. What
// does not fit comes back as an `Object` slot and keeps its virtual steps.
ActionRunner::Slot ActionRunner::startRun(Action* action, Node* target) {
    // Only the plain kinds themselves: a class of its own derived from them keeps its own steps.
    const Slot object{action, 0, Steps::Object};
    Action* timed = action;
    const bool forever = typeid(*action) == typeid(RepeatForever);
    if (forever) timed = static_cast<RepeatForever*>(action)->inner();
    // A run is taken over only from an action that is now started on this very node; otherwise its
    // stored progress does not belong to the run.
    if (timed == nullptr || timed->target() != target) return object;
    Action* body = timed;
    const Repeat* repeat = nullptr;
    if (typeid(*timed) == typeid(Repeat)) {
        repeat = static_cast<Repeat*>(timed);
        body = repeat->inner();
    }
    const Sequence* sequence = nullptr;
    if (typeid(*body) == typeid(Sequence)) {
        sequence = static_cast<Sequence*>(body);
        // One member of another kind, such as a nested sequence, keeps the whole action an object.
        if (!std::all_of(sequence->actions_.begin(), sequence->actions_.end(), isPart)) return object;
    } else if (!isPart(body)) {
        return object;
    }
    const IntervalAction* interval = static_cast<IntervalAction*>(timed);

    if (repeat == nullptr && sequence == nullptr) {
        TweenRun run;
        TweenStep step;
        run.target = target;
        // The start has already run, so the run continues from the object's present time and end
        // values.
        step.elapsed = interval->elapsed_;
        step.duration = interval->duration();
        run.forever = forever;
        takeTweenValues(timed, run, step);
        run.fieldsOnly = !run.writes || Tween::writesFieldsOnly(target, run.property);
        const std::uint32_t place = placeRecord(tweens_, freeTweens_, run);
        // `tweenSteps_` is parallel to `tweens_` and shares its index. It grows when `placeRecord`
        // has appended, and a reused place already exists.
        if (place >= tweenSteps_.size()) tweenSteps_.resize(place + 1);
        tweenSteps_[place] = step;
        return Slot{action, place, Steps::Tween};
    }

    Run run;
    run.target = target;
    run.timed = static_cast<IntervalAction*>(timed);
    run.elapsed = interval->elapsed_;
    run.duration = interval->duration();
    run.forever = forever;
    if (repeat != nullptr) {
        run.times = repeat->times_;
        run.done = repeat->done_;
        run.bodyStarted = repeat->innerStarted_;
    }
    std::vector<TimedAction*> members;
    if (sequence != nullptr) {
        run.shape = repeat != nullptr ? Shape::RepeatedSequence : Shape::Sequence;
        run.current = static_cast<std::uint32_t>(sequence->current_);
        run.currentStarted = sequence->currentStarted_;
        // One pass of the sequence, while `run.duration` belongs to the outer timed action.
        // `updateSequence` scales its progress by this one.
        run.bodyDuration = sequence->duration();
        members = sequence->actions_;
    } else {
        run.shape = Shape::RepeatedPart;
        members.push_back(static_cast<TimedAction*>(body));
    }
    run.parts = static_cast<std::uint32_t>(members.size());
    run.firstPart = allocateParts(members.size());
    run.fieldsOnly = true;
    for (std::size_t k = 0; k < members.size(); ++k) {
        Part& part = parts_[run.firstPart + k];
        // The place may be a reused one. Without the reset a delay would keep the `writes` flag of
        // an earlier tween, since `takeTweenValues` returns early for it.
        part = Part{};
        part.action = static_cast<IntervalAction*>(members[k]);
        part.duration = members[k]->duration();
        part.begin = sequence != nullptr ? sequence->starts_[k] : 0.0f;
        takeTweenValues(members[k], part, part);
        // One part that needs the node's setters takes the whole run off the fields-only walk,
        // because a setter can stop the run or grow the arrays in mid-step.
        if (part.writes && !Tween::writesFieldsOnly(target, part.property)) run.fieldsOnly = false;
    }
    return Slot{action, placeRecord(runs_, freeRuns_, run), Steps::Composite};
}

// A plain tween spreads its data over a TweenRun and a TweenStep, while a composite passes the
// same Part for both parameters.
template <typename Values, typename Ends>
void ActionRunner::takeTweenValues(const Action* action, Values& values, Ends& ends) {
    if (typeid(*action) != typeid(Tween)) return;  // a delay: nothing to write
    const Tween* tween = static_cast<const Tween*>(action);
    values.writes = true;
    ends.from = tween->from_;
    ends.to = tween->to_;
    values.value = tween->value_;
    values.property = tween->property_;
    values.mode = tween->mode_;
}

void ActionRunner::writeValues(Node* target, Tween::Property property, const Vec3& from, const Vec3& to, float t,
                               bool fieldsOnly) {
    if (fieldsOnly) {
        Tween::writeFieldsAt(target, property, from, to, t);
    } else {
        Tween::writeAt(target, property, from, to, t);
    }
}

template <typename Record>
std::uint32_t ActionRunner::placeRecord(std::vector<Record>& records, std::vector<std::uint32_t>& free,
                                        const Record& record) {
    // Appending may move the array, so references into `records` do not outlive this call. Indices
    // do.
    if (free.empty()) {
        records.push_back(record);
        return static_cast<std::uint32_t>(records.size() - 1);
    }
    const std::uint32_t place = free.back();
    free.pop_back();
    records[place] = record;
    return place;
}

std::uint32_t ActionRunner::allocateParts(std::size_t count) {
    // Free blocks are listed by exact size: `freeParts_[2]` holds the starts of blocks of three
    // parts. Blocks are not split or joined, so a freed block serves a later run with the same
    // number of parts.
    if (freeParts_.size() >= count && !freeParts_[count - 1].empty()) {
        const std::uint32_t place = freeParts_[count - 1].back();
        freeParts_[count - 1].pop_back();
        return place;
    }
    const std::uint32_t place = static_cast<std::uint32_t>(parts_.size());
    parts_.resize(parts_.size() + count);
    return place;
}

bool ActionRunner::endOfTween(std::uint32_t index) {
    // Indexed afresh: the node's setter may have started actions (and so grown the runs) or stopped
    // this one.
    const TweenRun& run = tweens_[index];
    // True tells the caller to remove the action. A forever tween reports no end, and `stopped`
    // keeps one that its own setter removed from beginning another round.
    if (!run.forever) return true;
    if (!run.stopped) restartTween(index);
    return false;
}

void ActionRunner::restartTween(std::uint32_t index) {
    // The rest of RepeatForever's step: started again from the node's present state, like the
    // tween's own start, and given the time left over.
    const TweenRun& run = tweens_[index];
    TweenStep& step = tweenSteps_[index];
    // A round of 1.0 s left at 1.02 carries 0.02 into the next, so rounds do not drift against the
    // clock. An end reached within the tolerance gives a slightly negative value, which is
    // dropped.
    const float overshoot = step.elapsed - step.duration;
    step.elapsed = 0.0f;
    if (run.writes) Tween::startAndEnd(run.target, run.property, run.mode, run.value, step.from, step.to);
    // One restart per step: a tween of no duration runs once per frame.
    if (overshoot > 0.0f && step.duration > 0.0f) {
        // At most one round is made up per step. A 1 s tween at 2.5 s restarts with 1.5 elapsed,
        // shows its end state, and restarts again on the next step with what is left.
        step.elapsed += overshoot;
        // Comes last, because a setter called here may move the arrays that `run` and `step` refer
        // to.
        if (run.writes)
            writeValues(run.target, run.property, step.from, step.to, IntervalAction::progress(step.elapsed, step.duration),
                        run.fieldsOnly);
    }
}

bool ActionRunner::stepComposite(std::uint32_t index, float dt) {
    Run& run = runs_[index];
    run.elapsed += dt;
    // `run` is not used after this call, which may run setters that add runs. The state is fetched
    // by index again below.
    updateTimed(index, IntervalAction::progress(run.elapsed, run.duration));
    const Run& after = runs_[index];
    if (!IntervalAction::isDoneAt(after.elapsed, after.duration)) return false;
    // A run that a setter stopped may still report its end here, so the slot walks compare the
    // slot's action before they remove it.
    if (!after.forever) return true;
    // Already removed, so it must not start another round.
    if (after.stopped) return false;
    // The rest of RepeatForever's step, as for a tween.
    const float overshoot = after.elapsed - after.duration;
    startTimed(index);
    Run& again = runs_[index];
    if (overshoot > 0.0f && again.duration > 0.0f) {
        again.elapsed += overshoot;
        updateTimed(index, IntervalAction::progress(again.elapsed, again.duration));
    }
    return false;
}

void ActionRunner::updateTimed(std::uint32_t index, float t) {
    if (runs_[index].shape == Shape::Sequence) {
        updateSequence(index, t);
    } else {
        updateRepeat(index, t);
    }
}

void ActionRunner::updateRepeat(std::uint32_t index, float t) {
    // Repeat::update on the run.
    const float rounds = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(runs_[index].times);
    // Taken from `t` itself, so the end finishes the remaining rounds whatever the rounding of the
    // product.
    const bool atEnd = t >= 1.0f;
    // One long step may finish several rounds. With 3 times, none done and `t` 0.5, `rounds` is
    // 1.5: the first pass completes round 0, the second starts round 1 and leaves it at 0.5.
    // `runs_` is indexed anew throughout because setters may grow it.
    while (!runs_[index].stopped && runs_[index].done < runs_[index].times) {
        if (!runs_[index].bodyStarted) {
            startBody(index);
            runs_[index].bodyStarted = true;
        }
        const float within = rounds - static_cast<float>(runs_[index].done);
        if (!atEnd && within + IntervalAction::kPartTolerance < 1.0f) {
            // `within` is negative when the progress falls back behind the rounds already done,
            // which are not undone.
            updateBody(index, std::max(0.0f, within));
            return;
        }
        updateBody(index, 1.0f);
        // `endRun` has already written the counters back, so they must not move on any more.
        if (runs_[index].stopped) return;
        // The body's stop: a sequence forgets its current part.
        runs_[index].bodyStarted = false;
        runs_[index].currentStarted = false;
        ++runs_[index].done;
    }
}

void ActionRunner::updateBody(std::uint32_t index, float t) {
    if (runs_[index].shape == Shape::RepeatedPart) {
        updatePart(index, 0, t);
    } else {
        updateSequence(index, t);
    }
}

void ActionRunner::updateSequence(std::uint32_t index, float t) {
    // Sequence::update on the run.
    const float time = std::clamp(t, 0.0f, 1.0f) * runs_[index].bodyDuration;
    const bool atEnd = t >= 1.0f;
    // With parts of 1 s and 2 s and `t` 0.5, `time` is 1.5: part 0 gets its end state, then part 1
    // starts and gets (1.5 - 1) / 2 = 0.25. A long step thus still gives the parts it skips their
    // exact end.
    while (!runs_[index].stopped && runs_[index].current < runs_[index].parts) {
        const std::uint32_t current = runs_[index].current;
        if (!runs_[index].currentStarted) {
            // Put off until the part before has written its end, since a tween takes its start
            // values from the node as it is now.
            startPart(index, current);
            runs_[index].currentStarted = true;
        }
        const Part& part = partOf(index, current);
        const float begin = part.begin;
        const float length = part.duration;
        if (!atEnd && time + IntervalAction::kPartTolerance < begin + length) {
            // A part of no duration has no fraction to compute and gets its end state, which also
            // avoids dividing by zero.
            updatePart(index, current, length > 0.0f ? (time - begin) / length : 1.0f);
            return;
        }
        updatePart(index, current, 1.0f);
        if (runs_[index].stopped) return;
        runs_[index].currentStarted = false;
        ++runs_[index].current;
    }
}

void ActionRunner::updatePart(std::uint32_t index, std::uint32_t part, float t) {
    // Every value is read before the setter runs, so the reference need not outlive the runs' growth.
    const Part& values = partOf(index, part);
    if (values.writes)
        writeValues(runs_[index].target, values.property, values.from, values.to, t, runs_[index].fieldsOnly);
}

void ActionRunner::startTimed(std::uint32_t index) {
    // The timed action's stop and start: a sequence (repeated or not) forgets its current part.
    Run& run = runs_[index];
    run.elapsed = 0.0f;
    run.currentStarted = false;
    if (run.shape == Shape::Sequence) {
        // A repeated sequence has this reset by `startBody` instead, when its first round begins.
        run.current = 0;
    } else {
        run.done = 0;
        run.bodyStarted = false;
    }
}

void ActionRunner::startBody(std::uint32_t index) {
    Run& run = runs_[index];
    // A lone part reads its start values now. A sequence is just rewound, and `updateSequence`
    // starts its parts as their turn comes.
    if (run.shape == Shape::RepeatedPart) {
        startPart(index, 0);
    } else {
        run.current = 0;
        run.currentStarted = false;
    }
}

void ActionRunner::startPart(std::uint32_t index, std::uint32_t part) {
    // A tween starts from the node's present state; a delay has nothing to start.
    Part& values = partOf(index, part);
    if (values.writes)
        Tween::startAndEnd(runs_[index].target, values.property, values.mode, values.value, values.from, values.to);
}

// The reverse of `startRun`: hands times, counters and tween ends back to the objects they were
// taken from, so that a later `stop` or a look at the action finds its present state.
void ActionRunner::endRun(const Slot& slot) {
    IntervalAction* timed = typeid(*slot.action) == typeid(RepeatForever) ? static_cast<RepeatForever*>(slot.action)->inner()
                                                                          : static_cast<IntervalAction*>(slot.action);
    if (slot.steps == Steps::Tween) {
        TweenRun& run = tweens_[slot.run];
        const TweenStep& step = tweenSteps_[slot.run];
        timed->elapsed_ = step.elapsed;
        if (run.writes) {
            Tween* tween = static_cast<Tween*>(timed);
            tween->from_ = step.from;
            tween->to_ = step.to;
        }
        // The update loops test this flag once a setter returns. The place itself stays readable
        // until it is freed.
        run.stopped = true;
        run.target = nullptr;
    } else {
        Run& run = runs_[slot.run];
        timed->elapsed_ = run.elapsed;
        IntervalAction* body = timed;
        // The two shape tests follow the layers: a plain sequence skips the Repeat, a repeated
        // part skips the Sequence, and a repeated sequence passes through both.
        if (run.shape != Shape::Sequence) {
            Repeat* repeat = static_cast<Repeat*>(timed);
            repeat->done_ = run.done;
            repeat->innerStarted_ = run.bodyStarted;
            body = static_cast<IntervalAction*>(repeat->inner());
        }
        if (run.shape != Shape::RepeatedPart) {
            Sequence* sequence = static_cast<Sequence*>(body);
            sequence->current_ = run.current;
            sequence->currentStarted_ = run.currentStarted;
        }
        for (std::uint32_t part = 0; part < run.parts; ++part) {
            const Part& values = partOf(slot.run, part);
            // A delay has no end values to hand back, and its action is not a Tween, so the cast
            // below would be wrong for it.
            if (!values.writes) continue;
            Tween* tween = static_cast<Tween*>(values.action);
            tween->from_ = values.from;
            tween->to_ = values.to;
        }
        run.stopped = true;
        run.target = nullptr;
    }
    // Its place is reused only after the tick: the walk may still be inside its step.
    if (stepping_) {
        endedRuns_.push_back(slot);
    } else {
        freeRunPlace(slot);
    }
}

void ActionRunner::freeRunPlace(const Slot& slot) {
    if (slot.steps == Steps::Tween) {
        // `tweenSteps_` uses the same index, so one free list serves both arrays.
        freeTweens_.push_back(slot.run);
        return;
    }
    const Run& run = runs_[slot.run];
    // A block is filed under its size less one, where `allocateParts` looks for it. The lists are
    // made when a size first comes up.
    if (freeParts_.size() < run.parts) freeParts_.resize(run.parts);
    freeParts_[run.parts - 1].push_back(run.firstPart);
    freeRuns_.push_back(slot.run);
}

void ActionRunner::retire(std::uint32_t index) {
    TargetActions& record = records_[index];
    // Keeps a record from being counted twice in `garbage_`, which adds up dead records and
    // emptied slots.
    if (record.dead) return;
    record.dead = true;
    ++garbage_;
    auto it = byTarget_.find(record.target);
    // The index test leaves an entry alone that leads to another record of the same target.
    if (it != byTarget_.end() && it->second == index) byTarget_.erase(it);
    noteWalk(index);
}

void ActionRunner::compact() {
    if (stepping_) return;
    // With the tick over, no step can still be reading these places, so new runs may take them.
    for (const Slot& run : endedRuns_) freeRunPlace(run);
    endedRuns_.clear();
    // Waits until more than half is garbage, so that a single removal does not cost a full pass.
    // With 4 records and 6 slots, 5 pieces of garbage stay and the sixth triggers the sweep.
    if (garbage_ * 2 > records_.size() + slots_) sweep();
    // Releasing may destroy actions whose destructors release nodes that remove more actions.
    while (!released_.empty()) {
        std::vector<Action*> batch;
        // The batch is separate because a release may push more actions onto `released_`. The
        // outer loop runs until none are left.
        batch.swap(released_);
        for (Action* action : batch) action->release();
    }
}

void ActionRunner::sweep() {
    if (stepping_ || garbage_ == 0) return;
    // Zero here also keeps the `compact` at the end from sweeping again. `slots_` is counted anew
    // from the records that stay.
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
            // The map has to follow the move: with records A, dead, C, the last goes from index 2
            // to 1.
            byTarget_[records_[kept].target] = static_cast<std::uint32_t>(kept);
        }
        // The slots moved up.
        noteWalk(static_cast<std::uint32_t>(kept));
        ++kept;
    }
    records_.resize(kept);
    // `walk_` is cut to the same length, because `update` takes its count from it and uses the
    // index for both arrays.
    walk_.resize(kept);
    // Comes last, when records, map and walk agree again, since releasing actions may call back
    // into the runner.
    compact();
}

}  // namespace brisk
