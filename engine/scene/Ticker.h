#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Counted.h"

namespace brisk {

// One step of a timer: receives the time (seconds, scaled) since the step last ran.
using StepFunction = std::function<void(float)>;
class Node;

// A target's per-frame update: a plain function of the target (no captured state). Nodes need none:
// the walk calls their `update` itself, one virtual call per node.
using UpdateCall = void (*)(Counted* target, float dt);

// The per-frame scheduler. Every entry belongs to a target (a counted object, normally a node) and
// has a key unique within that target; scheduling a key that is already scheduled replaces the old
// entry. Two kinds of entries:
//  - per-frame updates (one per target), run every tick in priority order (lower first; equal
//    priorities in the order they were scheduled), all before
//  - timers (keyed lambdas or member steps) with an interval, a number of calls and a first delay,
//    run in the order they were scheduled.
// Entries scheduled while a tick is running first run on a later tick. Unscheduling anything (the
// running entry included) during a tick is safe, and a target is retained while its step runs, so a
// step may remove (and so destroy) its own node. The ticker does not keep targets alive otherwise:
// a node's destruction unschedules all of its entries.
class Ticker {
public:
    // `times` value of a timer that runs until unscheduled.
    static constexpr std::uint32_t kForever = std::numeric_limits<std::uint32_t>::max();
    // Priority of the stage's own updates (the action runner) that run before every node.
    static constexpr int kSystemPriority = std::numeric_limits<int>::min();

    Ticker();
    ~Ticker();
    Ticker(const Ticker&) = delete;
    Ticker& operator=(const Ticker&) = delete;

    // Advances every entry by `dt` seconds times the time scale.
    void update(float dt);

    void setTimeScale(float scale) { timeScale_ = scale; }
    float timeScale() const { return timeScale_; }

    // Per-frame update of `target` (replaces an earlier one, priority included).
    void scheduleUpdate(Counted* target, int priority, bool paused, UpdateCall call);
    // The same with the node's own `Node::update` as the step.
    void scheduleUpdate(Node* node, int priority, bool paused);
    void unscheduleUpdate(Counted* target);
    bool isUpdateScheduled(Counted* target) const;

    // A keyed timer: `step` runs first once `delay` seconds passed (or, with no delay, once `interval`
    // passed; every tick when the interval is 0), then every `interval` seconds, `times` times in all.
    void schedule(StepFunction step, Counted* target, const std::string& key, float interval = 0.0f,
                  std::uint32_t times = kForever, float delay = 0.0f, bool paused = false);
    // Runs `step` once after `delay` seconds (0: on the next tick).
    void scheduleOnce(StepFunction step, Counted* target, const std::string& key, float delay,
                      bool paused = false);
    void unschedule(Counted* target, const std::string& key);
    bool isScheduled(Counted* target, const std::string& key) const;

    // Member steps: keyed by the member function itself.
    template <typename T>
    void schedule(void (T::*step)(float), T* target, float interval = 0.0f, std::uint32_t times = kForever,
                  float delay = 0.0f, bool paused = false) {
        schedule([target, step](float dt) { (target->*step)(dt); }, target, memberKey(step), interval, times,
                 delay, paused);
    }
    template <typename T>
    void unschedule(void (T::*step)(float), T* target) { unschedule(target, memberKey(step)); }
    template <typename T>
    bool isScheduled(void (T::*step)(float), T* target) const { return isScheduled(target, memberKey(step)); }

    // Every entry of the target (update included).
    void unscheduleAllFor(Counted* target);
    void unscheduleAll();

    // A paused target's entries keep their state but do not run (a node outside the running scene).
    void pauseTarget(Counted* target);
    void resumeTarget(Counted* target);
    bool isTargetPaused(Counted* target) const;

    // Number of live entries (updates and timers).
    std::size_t entryCount() const { return liveEntries_; }

    // The key under which a member step is stored: the bytes of the member pointer, with a prefix no
    // text key starts with.
    template <typename T>
    static std::string memberKey(void (T::*step)(float)) {
        std::string key("\x01member:");
        char bytes[sizeof(step)];
        std::memcpy(bytes, &step, sizeof(step));
        key.append(bytes, sizeof(step));
        return key;
    }

private:
    // Entries live by value in the walk arrays and never point at each other. Whether one is still
    // scheduled is told by its target's record: an entry is live while the record carries its serial
    // (serials are never reused), so unscheduling only clears a serial in the record, and the walk
    // arrays drop dead entries in one sweep after the tick.
    struct UpdateEntry {
        Counted* target = nullptr;
        UpdateCall call = nullptr;  // null: the target is a node, stepped through Node::update
        std::uint64_t serial = 0;
        std::uint32_t record = 0;
        int priority = 0;
    };
    struct TimerEntry {
        Counted* target = nullptr;
        StepFunction step;
        std::uint64_t serial = 0;
        std::uint32_t record = 0;
        std::uint32_t slot = 0;  // in the record's timer slots
        float interval = 0.0f;
        float delay = 0.0f;
        float elapsed = 0.0f;
        std::uint32_t timesLeft = kForever;
        bool delayDone = true;
    };
    struct TimerSlot {
        std::string key;
        std::uint64_t serial = 0;  // 0: a free slot
    };
    // Per target: what is scheduled and whether it is paused. Records are reused through a free list,
    // so their indices stay valid while the target has entries.
    struct TargetRecord {
        Counted* target = nullptr;     // null: a free record
        std::uint64_t updateSerial = 0;  // 0: no update
        std::vector<TimerSlot> timers;
        std::uint32_t timerCount = 0;
        bool paused = false;
    };

    bool isLive(const UpdateEntry& entry) const { return records_[entry.record].updateSerial == entry.serial; }
    bool isLive(const TimerEntry& entry) const;
    void runTimer(std::size_t index, float dt);
    void addUpdate(Counted* target, int priority, bool paused, UpdateCall call);
    void insertUpdate(UpdateEntry entry);
    void mergePending();
    void compact();
    std::uint32_t recordFor(Counted* target, bool paused);
    const TargetRecord* findRecord(Counted* target) const;
    void removeTimer(std::uint32_t record, std::uint32_t slot);
    void releaseRecordIfEmpty(std::uint32_t record);
    void noteDead();
    // Sets the record's walk key from its update serial and pause.
    void noteWalkKey(std::uint32_t record);
    // Sweeps the dead entries out once they outnumber the live ones (outside a tick), so schedules
    // replaced or dropped between ticks cannot pile up.
    void compactIfMostlyDead();

    std::vector<UpdateEntry> updates_;  // sorted by (priority, serial)
    std::vector<TimerEntry> timers_;    // in scheduling order
    std::vector<UpdateEntry> pendingUpdates_;  // scheduled during a tick
    std::vector<TimerEntry> pendingTimers_;
    std::vector<TargetRecord> records_;
    // Per record, what the walk compares: its update serial times two, plus one while paused. An
    // update entry runs when the key is its own serial times two (serials start at 1, so a record
    // without an update never matches); 8 bytes a record, read in one load.
    std::vector<std::uint64_t> walkKeys_;
    std::vector<std::uint32_t> freeRecords_;
    std::unordered_map<const Counted*, std::uint32_t> recordIndex_;
    std::uint64_t nextSerial_ = 1;
    std::size_t liveEntries_ = 0;
    float timeScale_ = 1.0f;
    bool ticking_ = false;
    bool compacting_ = false;
    std::size_t deadEntries_ = 0;  // unscheduled entries still in the walk arrays
};

}  // namespace brisk
