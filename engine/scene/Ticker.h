#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Counted.h"

namespace brisk {

// One step of a timer: receives the time (seconds, scaled) since the step last ran.
using StepFunction = std::function<void(float)>;

// The per-frame scheduler. Every entry belongs to a target (a counted object, normally a node) and
// has a key unique within that target; scheduling a key that is already scheduled replaces the old
// entry. Two kinds of entries:
//  - per-frame updates, run every tick in priority order (lower first; equal priorities in the order
//    they were scheduled), all before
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
    // Key of a target's per-frame update entry.
    static const std::string kUpdateKey;

    Ticker();
    ~Ticker();
    Ticker(const Ticker&) = delete;
    Ticker& operator=(const Ticker&) = delete;

    // Advances every entry by `dt` seconds times the time scale.
    void update(float dt);

    void setTimeScale(float scale) { timeScale_ = scale; }
    float timeScale() const { return timeScale_; }

    // Per-frame update of `target` (replaces an earlier one, priority included).
    void scheduleUpdate(Counted* target, int priority, bool paused, StepFunction step);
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
    std::size_t entryCount() const;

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
    struct TargetRecord;
    struct Entry {
        Counted* target = nullptr;
        TargetRecord* record = nullptr;  // valid while not removed
        std::string key;
        StepFunction step;
        float interval = 0.0f;
        float delay = 0.0f;
        float elapsed = 0.0f;
        std::uint32_t timesLeft = kForever;
        int priority = 0;
        std::uint64_t sequence = 0;
        bool isUpdate = false;
        bool delayDone = true;
        bool removed = false;
    };
    struct TargetRecord {
        bool paused = false;
        std::vector<Entry*> entries;
    };

    void add(std::unique_ptr<Entry> entry);
    void insertNow(std::unique_ptr<Entry> entry);
    void remove(Entry* entry);
    void compact();
    Entry* find(Counted* target, const std::string& key) const;
    TargetRecord& recordFor(Counted* target, bool paused);
    void run(Entry& entry, float dt);

    std::vector<std::unique_ptr<Entry>> updates_;  // sorted by (priority, sequence)
    std::vector<std::unique_ptr<Entry>> timers_;   // in scheduling order
    std::vector<std::unique_ptr<Entry>> pending_;  // scheduled during a tick
    std::unordered_map<Counted*, TargetRecord> targets_;
    std::uint64_t nextSequence_ = 0;
    float timeScale_ = 1.0f;
    bool ticking_ = false;
    bool hasRemoved_ = false;
};

}  // namespace brisk
