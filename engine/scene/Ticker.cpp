#include "engine/scene/Ticker.h"

#include <algorithm>

#include "engine/base/Assert.h"
#include "engine/base/FrameQueue.h"
#include "engine/base/Log.h"

namespace brisk {

namespace {
// Float time sums (six steps of 1/60 s against 0.1 s) land a hair short of the mark; they still count.
constexpr float kTimeTolerance = 1e-5f;
}  // namespace

const std::string Ticker::kUpdateKey("\x01update");

Ticker::Ticker() = default;

Ticker::~Ticker() = default;

void Ticker::update(float dt) {
    if (!BRISK_ASSERT(!ticking_, "Ticker: update called from inside a step; ignored")) return;
    dt *= timeScale_;
    compact();
    ticking_ = true;
    // Entries added during the tick wait in pending_, removed ones are only flagged, so indexing the
    // two vectors stays valid whatever the steps do.
    for (std::size_t i = 0, n = updates_.size(); i < n; ++i) {
        Entry& entry = *updates_[i];
        if (!entry.removed && !entry.record->paused) run(entry, dt);
    }
    for (std::size_t i = 0, n = timers_.size(); i < n; ++i) {
        Entry& entry = *timers_[i];
        if (!entry.removed && !entry.record->paused) run(entry, dt);
    }
    ticking_ = false;
    std::vector<std::unique_ptr<Entry>> added;
    added.swap(pending_);
    for (auto& entry : added) {
        if (!entry->removed) insertNow(std::move(entry));
    }
    compact();
}

void Ticker::run(Entry& entry, float dt) {
    if (entry.isUpdate) {
        Counted* target = entry.target;
        target->retain();
        entry.step(dt);
        target->release();
        return;
    }
    entry.elapsed += dt;
    float due = entry.delayDone ? entry.interval : entry.delay;
    if (entry.elapsed + kTimeTolerance < due) return;
    float passed = entry.elapsed;
    entry.elapsed = 0.0f;
    entry.delayDone = true;
    bool last = false;
    if (entry.timesLeft != kForever) last = --entry.timesLeft == 0;
    Counted* target = entry.target;
    target->retain();
    entry.step(passed);
    // The step may have unscheduled or replaced this entry (it stays allocated until compaction).
    if (last && !entry.removed) remove(&entry);
    target->release();
}

void Ticker::scheduleUpdate(Counted* target, int priority, bool paused, StepFunction step) {
    if (!BRISK_ASSERT(target != nullptr && step, "Ticker: scheduleUpdate without a target or a step")) return;
    if (!BRISK_ASSERT(!FrameQueue::shared().isOffFrameThread(), "Ticker: scheduleUpdate outside the frame thread refused"))
        return;
    if (Entry* old = find(target, kUpdateKey)) remove(old);
    auto entry = std::make_unique<Entry>();
    entry->target = target;
    entry->key = kUpdateKey;
    entry->step = std::move(step);
    entry->priority = priority;
    entry->isUpdate = true;
    entry->record = &recordFor(target, paused);
    add(std::move(entry));
}

void Ticker::unscheduleUpdate(Counted* target) { unschedule(target, kUpdateKey); }

bool Ticker::isUpdateScheduled(Counted* target) const { return isScheduled(target, kUpdateKey); }

void Ticker::schedule(StepFunction step, Counted* target, const std::string& key, float interval,
                      std::uint32_t times, float delay, bool paused) {
    if (!BRISK_ASSERT(target != nullptr && step && !key.empty(), "Ticker: schedule needs a target, a step and a key"))
        return;
    if (!BRISK_ASSERT(!FrameQueue::shared().isOffFrameThread(), "Ticker: schedule outside the frame thread refused"))
        return;
    if (times == 0) return;
    if (Entry* old = find(target, key)) remove(old);
    auto entry = std::make_unique<Entry>();
    entry->target = target;
    entry->key = key;
    entry->step = std::move(step);
    entry->interval = std::max(0.0f, interval);
    entry->delay = std::max(0.0f, delay);
    entry->delayDone = entry->delay <= 0.0f;
    entry->timesLeft = times;
    entry->record = &recordFor(target, paused);
    add(std::move(entry));
}

void Ticker::scheduleOnce(StepFunction step, Counted* target, const std::string& key, float delay, bool paused) {
    schedule(std::move(step), target, key, 0.0f, 1, delay, paused);
}

void Ticker::unschedule(Counted* target, const std::string& key) {
    if (Entry* entry = find(target, key)) remove(entry);
}

bool Ticker::isScheduled(Counted* target, const std::string& key) const { return find(target, key) != nullptr; }

void Ticker::unscheduleAllFor(Counted* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    std::vector<Entry*> entries = it->second.entries;
    for (Entry* entry : entries) remove(entry);
    targets_.erase(target);
}

void Ticker::unscheduleAll() {
    std::vector<Counted*> all;
    all.reserve(targets_.size());
    for (auto& pair : targets_) all.push_back(pair.first);
    for (Counted* target : all) unscheduleAllFor(target);
    compact();
}

void Ticker::pauseTarget(Counted* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second.paused = true;
}

void Ticker::resumeTarget(Counted* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second.paused = false;
}

bool Ticker::isTargetPaused(Counted* target) const {
    auto it = targets_.find(target);
    return it != targets_.end() && it->second.paused;
}

std::size_t Ticker::entryCount() const {
    std::size_t count = 0;
    for (auto& pair : targets_) count += pair.second.entries.size();
    return count;
}

void Ticker::add(std::unique_ptr<Entry> entry) {
    entry->sequence = nextSequence_++;
    entry->record->entries.push_back(entry.get());
    if (ticking_) {
        pending_.push_back(std::move(entry));
    } else {
        insertNow(std::move(entry));
    }
}

void Ticker::insertNow(std::unique_ptr<Entry> entry) {
    if (!entry->isUpdate) {
        timers_.push_back(std::move(entry));
        return;
    }
    auto position = std::upper_bound(updates_.begin(), updates_.end(), entry,
                                     [](const std::unique_ptr<Entry>& a, const std::unique_ptr<Entry>& b) {
                                         if (a->priority != b->priority) return a->priority < b->priority;
                                         return a->sequence < b->sequence;
                                     });
    updates_.insert(position, std::move(entry));
}

void Ticker::remove(Entry* entry) {
    if (entry->removed) return;
    entry->removed = true;
    hasRemoved_ = true;
    TargetRecord* record = entry->record;
    entry->record = nullptr;
    auto& list = record->entries;
    list.erase(std::remove(list.begin(), list.end(), entry), list.end());
    // The step is kept until compaction: it may be the one running right now.
    if (list.empty()) targets_.erase(entry->target);
}

void Ticker::compact() {
    if (!hasRemoved_ || ticking_) return;
    hasRemoved_ = false;
    // Move the removed entries out first: destroying their steps may destroy nodes, whose destructors
    // come back here to unschedule, and find the lists consistent.
    std::vector<std::unique_ptr<Entry>> removed;
    auto sweep = [&removed](std::vector<std::unique_ptr<Entry>>& list) {
        auto kept = list.begin();
        for (auto& entry : list) {
            if (entry->removed) {
                removed.push_back(std::move(entry));
            } else {
                *kept++ = std::move(entry);
            }
        }
        list.erase(kept, list.end());
    };
    sweep(updates_);
    sweep(timers_);
    removed.clear();
}

Ticker::Entry* Ticker::find(Counted* target, const std::string& key) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) return nullptr;
    for (Entry* entry : it->second.entries) {
        if (entry->key == key) return entry;
    }
    return nullptr;
}

Ticker::TargetRecord& Ticker::recordFor(Counted* target, bool paused) {
    TargetRecord& record = targets_[target];
    record.paused = paused;
    return record;
}

}  // namespace brisk
