/*
 * Steps per-frame updates and then timers once per tick, and lets the steps themselves schedule
 * and unschedule while it does so. Scheduling finds or makes the target's record, gives the new
 * entry a fresh serial and stores that serial in the record too; unscheduling clears it there. The
 * walk checks the record before each step, so a stale entry is skipped without being erased.
 * Entries scheduled during a tick wait in the pending arrays; once the walk is over they are
 * merged in and the dead ones are swept out.
 */
#include "engine/scene/Ticker.h"

#include <algorithm>

#include "engine/base/Assert.h"
#include "engine/base/FrameQueue.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace brisk {

namespace {
// Float time sums (six steps of 1/60 s against 0.1 s) land a hair short of the mark; they still count.
constexpr float kTimeTolerance = 1e-5f;
// Dead entries tolerated beyond the live ones before a sweep outside the tick.
constexpr std::size_t kDeadSlack = 64;
// How many entries ahead of the running one the walk prefetches.
constexpr std::size_t kLookAhead = 8;
}  // namespace

Ticker::Ticker() = default;

Ticker::~Ticker() = default;

void Ticker::update(float dt) {
    if (!BRISK_ASSERT(!ticking_, "Ticker: update called from inside a step; ignored")) return;
    // The scale is read once, so a step that changes it affects the next tick. A scale of 0 does
    // not stop the walk: updates still run, with 0 seconds.
    dt *= timeScale_;
    // The sweep shifts entries and is refused once ticking_ is set, so it has to come before the
    // flag and before the entry pointer is taken.
    compact();
    ticking_ = true;
    // Entries added during the tick wait in the pending arrays and unscheduled ones only lose their
    // serial in the record, so the walk arrays neither grow nor move while steps run. Records may
    // grow (a step schedules a new target), so none is held across a step.
    const UpdateEntry* const entries = updates_.data();
    for (std::size_t i = 0, n = updates_.size(); i < n; ++i) {
        // The targets lie all over the heap: ask for the ones a few steps ahead while this one runs.
        if (i + kLookAhead < n) __builtin_prefetch(entries[i + kLookAhead].target);
        const UpdateEntry& entry = entries[i];
        // The key is read just before each step, so an update that an earlier step paused, dropped
        // or replaced is skipped in this very tick. An entry with serial 5 needs the key 10: 11
        // means paused, and 18 means that serial 9 has taken over.
        if (walkKeys_[entry.record] != entry.serial * 2) continue;
        Counted* target = entry.target;
        target->retain();
        // The cast holds because a null call comes only from the Node overload of scheduleUpdate;
        // the other one refuses it.
        if (entry.call == nullptr) {
            static_cast<Node*>(target)->update(dt);
        } else {
            entry.call(target, dt);
        }
        target->release();
    }
    for (std::size_t i = 0, n = timers_.size(); i < n; ++i) runTimer(i, dt);
    // Cleared before the merge, since compact() does nothing while it is set.
    ticking_ = false;
    mergePending();
    // Dead pending entries were dropped by the merge but are still counted in deadEntries_; this
    // sweep brings the count back to zero.
    compact();
}

void Ticker::runTimer(std::size_t index, float dt) {
    // The reference stays valid across the step: during a tick schedule() puts new timers in
    // pendingTimers_, so timers_ does not reallocate and the running function is not destroyed
    // under itself.
    TimerEntry& entry = timers_[index];
    // A paused timer leaves before any time is added, so it later goes on from the elapsed time it
    // had.
    if (!isLive(entry) || records_[entry.record].paused) return;
    entry.elapsed += dt;
    // With a delay of 0.5 and an interval of 0.1 the first run is due at 0.5 s, and each later one
    // 0.1 s after the run before it.
    float due = entry.delayDone ? entry.interval : entry.delay;
    if (entry.elapsed + kTimeTolerance < due) return;
    // The step gets the whole elapsed time and counting restarts from zero. Time past the mark is
    // not carried over, so a long frame gives one call: an interval of 0.1 and a dt of 0.25 make a
    // single call with 0.25.
    float passed = entry.elapsed;
    entry.elapsed = 0.0f;
    entry.delayDone = true;
    bool last = false;
    // The count drops before the step but the timer is removed after it, so isScheduled() still
    // answers true inside the last call.
    if (entry.timesLeft != kForever) last = --entry.timesLeft == 0;
    Counted* target = entry.target;
    target->retain();
    entry.step(passed);
    // The step may have unscheduled or replaced this entry (it stays in place until the sweep).
    if (last && isLive(entry)) {
        // A step that scheduled its own key again has put a new serial in this slot; the check
        // above keeps that new timer from being removed in place of the finished one.
        removeTimer(entry.record, entry.slot);
        releaseRecordIfEmpty(entry.record);
    }
    target->release();
}

// The slot range is checked first because a released record has its slots cleared and may already
// serve another target with fewer timers.
bool Ticker::isLive(const TimerEntry& entry) const {
    const TargetRecord& record = records_[entry.record];
    return entry.slot < record.timers.size() && record.timers[entry.slot].serial == entry.serial;
}

void Ticker::scheduleUpdate(Node* node, int priority, bool paused) { addUpdate(node, priority, paused, nullptr); }

void Ticker::scheduleUpdate(Counted* target, int priority, bool paused, UpdateCall call) {
    // A null call marks a node entry, so accepting one here would make the walk cast an arbitrary
    // counted object to Node.
    if (!BRISK_ASSERT(call != nullptr, "Ticker: scheduleUpdate without a target or a step")) return;
    addUpdate(target, priority, paused, call);
}

void Ticker::addUpdate(Counted* target, int priority, bool paused, UpdateCall call) {
    if (!BRISK_ASSERT(target != nullptr, "Ticker: scheduleUpdate without a target or a step")) return;
    if (!BRISK_ASSERT(!FrameQueue::shared().isOffFrameThread(), "Ticker: scheduleUpdate outside the frame thread refused"))
        return;
    const std::uint32_t index = recordFor(target, paused);
    TargetRecord& record = records_[index];
    // A replaced update leaves its old entry in the array, so the live count stays the same and
    // only the dead count rises.
    if (record.updateSerial != 0) {
        noteDead();
    } else {
        ++liveEntries_;
    }
    UpdateEntry entry;
    entry.target = target;
    entry.call = call;
    entry.serial = nextSerial_++;
    entry.record = index;
    entry.priority = priority;
    record.updateSerial = entry.serial;
    // From here on the old entry no longer matches. If this happens in a tick before the old
    // entry's turn, the target gets no update in that tick, as the new entry is still pending.
    noteWalkKey(index);
    if (ticking_) {
        pendingUpdates_.push_back(entry);
    } else {
        insertUpdate(entry);
        compactIfMostlyDead();
    }
}

void Ticker::unscheduleUpdate(Counted* target) {
    auto it = recordIndex_.find(target);
    if (it == recordIndex_.end()) return;
    const std::uint32_t index = it->second;
    TargetRecord& record = records_[index];
    if (record.updateSerial == 0) return;
    record.updateSerial = 0;
    noteWalkKey(index);
    --liveEntries_;
    noteDead();
    releaseRecordIfEmpty(index);
    compactIfMostlyDead();
}

bool Ticker::isUpdateScheduled(Counted* target) const {
    const TargetRecord* record = findRecord(target);
    return record != nullptr && record->updateSerial != 0;
}

void Ticker::schedule(StepFunction step, Counted* target, const std::string& key, float interval,
                      std::uint32_t times, float delay, bool paused) {
    if (!BRISK_ASSERT(target != nullptr && step && !key.empty(), "Ticker: schedule needs a target, a step and a key"))
        return;
    if (!BRISK_ASSERT(!FrameQueue::shared().isOffFrameThread(), "Ticker: schedule outside the frame thread refused"))
        return;
    // Nothing changes in this case: a timer already scheduled under the key stays, and so does the
    // target's pause state.
    if (times == 0) return;
    const std::uint32_t index = recordFor(target, paused);
    TargetRecord& record = records_[index];
    // The same key reuses its slot (the old entry dies with its serial), else a free slot is taken.
    std::size_t slot = record.timers.size();
    // The scan goes on past a free slot, since the key may still turn up later. With slots free,
    // "a", free, the key "a" gives slot 1 and the key "b" gives slot 0.
    for (std::size_t i = 0; i < record.timers.size(); ++i) {
        if (record.timers[i].serial != 0 && record.timers[i].key == key) {
            slot = i;
            break;
        }
        if (record.timers[i].serial == 0 && slot == record.timers.size()) slot = i;
    }
    if (slot == record.timers.size()) record.timers.emplace_back();
    TimerSlot& timer = record.timers[slot];
    if (timer.serial != 0) {
        noteDead();
    } else {
        timer.key = key;
        ++record.timerCount;
        ++liveEntries_;
    }
    TimerEntry entry;
    entry.target = target;
    entry.step = std::move(step);
    entry.serial = nextSerial_++;
    entry.record = index;
    entry.slot = static_cast<std::uint32_t>(slot);
    // Negative times count as 0. A zero delay is marked done at once, so runTimer measures the
    // first run against the interval.
    entry.interval = std::max(0.0f, interval);
    entry.delay = std::max(0.0f, delay);
    entry.delayDone = entry.delay <= 0.0f;
    entry.timesLeft = times;
    timer.serial = entry.serial;
    if (ticking_) {
        pendingTimers_.push_back(std::move(entry));
    } else {
        timers_.push_back(std::move(entry));
        compactIfMostlyDead();
    }
}

void Ticker::scheduleOnce(StepFunction step, Counted* target, const std::string& key, float delay, bool paused) {
    schedule(std::move(step), target, key, 0.0f, 1, delay, paused);
}

void Ticker::unschedule(Counted* target, const std::string& key) {
    auto it = recordIndex_.find(target);
    if (it == recordIndex_.end()) return;
    const std::uint32_t index = it->second;
    const std::vector<TimerSlot>& timers = records_[index].timers;
    for (std::size_t slot = 0; slot < timers.size(); ++slot) {
        if (timers[slot].serial != 0 && timers[slot].key == key) {
            removeTimer(index, static_cast<std::uint32_t>(slot));
            releaseRecordIfEmpty(index);
            compactIfMostlyDead();
            // The loop must end here: releasing the record clears the very slots it walks.
            return;
        }
    }
}

bool Ticker::isScheduled(Counted* target, const std::string& key) const {
    const TargetRecord* record = findRecord(target);
    if (record == nullptr) return false;
    for (const TimerSlot& timer : record->timers) {
        if (timer.serial != 0 && timer.key == key) return true;
    }
    return false;
}

void Ticker::unscheduleAllFor(Counted* target) {
    auto it = recordIndex_.find(target);
    if (it == recordIndex_.end()) return;
    const std::uint32_t index = it->second;
    TargetRecord& record = records_[index];
    const std::size_t entries = (record.updateSerial != 0 ? 1u : 0u) + record.timerCount;
    liveEntries_ -= entries;
    deadEntries_ += entries;
    record.updateSerial = 0;
    record.timerCount = 0;
    for (TimerSlot& timer : record.timers) timer.serial = 0;
    noteWalkKey(index);
    releaseRecordIfEmpty(index);
    compactIfMostlyDead();
}

void Ticker::unscheduleAll() {
    for (std::uint32_t index = 0; index < records_.size(); ++index) {
        TargetRecord& record = records_[index];
        if (record.target == nullptr) continue;
        deadEntries_ += (record.updateSerial != 0 ? 1u : 0u) + record.timerCount;
        record.updateSerial = 0;
        record.timerCount = 0;
        for (TimerSlot& timer : record.timers) timer.serial = 0;
        noteWalkKey(index);
        releaseRecordIfEmpty(index);
    }
    liveEntries_ = 0;
    // During a tick this does nothing; the walk skips the cleared entries and the sweep at the end
    // of the tick removes them.
    compact();
}

// A target with nothing scheduled has no record, so a pause is not remembered for entries
// scheduled later.
void Ticker::pauseTarget(Counted* target) {
    auto it = recordIndex_.find(target);
    if (it == recordIndex_.end()) return;
    records_[it->second].paused = true;
    noteWalkKey(it->second);
}

void Ticker::resumeTarget(Counted* target) {
    auto it = recordIndex_.find(target);
    if (it == recordIndex_.end()) return;
    records_[it->second].paused = false;
    noteWalkKey(it->second);
}

bool Ticker::isTargetPaused(Counted* target) const {
    const TargetRecord* record = findRecord(target);
    return record != nullptr && record->paused;
}

void Ticker::insertUpdate(UpdateEntry entry) {
    // Serials grow, so an entry of the highest priority so far (the common case) goes at the end.
    if (updates_.empty() || updates_.back().priority <= entry.priority) {
        updates_.push_back(entry);
        return;
    }
    // With (priority, serial) entries (0, 1), (0, 4), (5, 2), a new (0, 6) lands between (0, 4)
    // and (5, 2).
    auto position = std::upper_bound(updates_.begin(), updates_.end(), entry,
                                     [](const UpdateEntry& a, const UpdateEntry& b) {
                                         if (a.priority != b.priority) return a.priority < b.priority;
                                         return a.serial < b.serial;
                                     });
    updates_.insert(position, entry);
}

void Ticker::mergePending() {
    // Pending entries are in serial order and newer than those already in updates_, which the
    // shortcut in insertUpdate relies on.
    for (const UpdateEntry& entry : pendingUpdates_) {
        if (isLive(entry)) insertUpdate(entry);
    }
    pendingUpdates_.clear();
    std::vector<TimerEntry> timers;
    timers.swap(pendingTimers_);
    for (TimerEntry& entry : timers) {
        if (isLive(entry)) timers_.push_back(std::move(entry));
    }
    // Destroying the steps of entries unscheduled before they ever ran may destroy nodes, whose
    // destructors come back here to unschedule: the arrays are consistent by now.
    timers.clear();
    if (pendingTimers_.empty()) pendingTimers_.swap(timers);  // keeps the capacity for the next tick
}

void Ticker::compact() {
    // The tick holds a raw pointer into updates_ and a reference into timers_, so neither array
    // may be shifted while it runs.
    if (deadEntries_ == 0 || ticking_ || compacting_) return;
    compacting_ = true;
    // Reset at the start, so that entries unscheduled by destructors further down are counted
    // towards the next sweep.
    deadEntries_ = 0;
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(),
                                  [this](const UpdateEntry& entry) { return !isLive(entry); }),
                   updates_.end());
    // Move the dead timers out first: destroying their steps may destroy nodes, whose destructors
    // come back here to unschedule, and find the arrays consistent.
    std::vector<TimerEntry> dead;
    auto kept = timers_.begin();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (!isLive(*it)) {
            dead.push_back(std::move(*it));
        } else {
            if (kept != it) *kept = std::move(*it);
            ++kept;
        }
    }
    timers_.erase(kept, timers_.end());
    compacting_ = false;
    dead.clear();
}

void Ticker::compactIfMostlyDead() {
    // With 10 live entries the sweep starts at the 75th dead one; the slack spares a small ticker
    // a full pass on every unschedule.
    if (deadEntries_ > liveEntries_ + kDeadSlack) compact();
}

void Ticker::noteDead() { ++deadEntries_; }

// Has to follow each change of a record's update serial or pause flag, since the update walk looks
// at the key and not at the record.
void Ticker::noteWalkKey(std::uint32_t index) {
    const TargetRecord& record = records_[index];
    walkKeys_[index] = record.updateSerial * 2 + (record.paused ? 1u : 0u);
}

std::uint32_t Ticker::recordFor(Counted* target, bool paused) {
    // One lookup serves both cases: the 0 is a placeholder, overwritten below when the target is
    // new.
    auto inserted = recordIndex_.emplace(target, 0u);
    if (inserted.second) {
        std::uint32_t index;
        if (!freeRecords_.empty()) {
            index = freeRecords_.back();
            freeRecords_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(records_.size());
            records_.emplace_back();
            // walkKeys_ grows together with records_, as both are addressed by the same index.
            walkKeys_.push_back(0);
        }
        records_[index].target = target;
        inserted.first->second = index;
    }
    TargetRecord& record = records_[inserted.first->second];
    // The pause flag belongs to the target, so the latest schedule call decides it for the
    // target's earlier entries as well.
    record.paused = paused;
    noteWalkKey(inserted.first->second);
    return inserted.first->second;
}

// The pointer is good only until records_ grows, which scheduling for a new target can cause.
const Ticker::TargetRecord* Ticker::findRecord(Counted* target) const {
    auto it = recordIndex_.find(target);
    return it == recordIndex_.end() ? nullptr : &records_[it->second];
}

void Ticker::removeTimer(std::uint32_t record, std::uint32_t slot) {
    TimerSlot& timer = records_[record].timers[slot];
    // The slot is freed in place rather than erased, because the entries of other timers hold
    // their slot numbers. The caller releases the record if this was its last entry.
    timer.serial = 0;
    timer.key.clear();
    --records_[record].timerCount;
    --liveEntries_;
    noteDead();
}

void Ticker::releaseRecordIfEmpty(std::uint32_t index) {
    TargetRecord& record = records_[index];
    // The null check keeps an already free record from entering the free list twice, which would
    // hand one index to two targets.
    if (record.target == nullptr || record.updateSerial != 0 || record.timerCount != 0) return;
    recordIndex_.erase(record.target);
    record.target = nullptr;
    record.timers.clear();
    record.paused = false;
    noteWalkKey(index);
    freeRecords_.push_back(index);
}

}  // namespace brisk
