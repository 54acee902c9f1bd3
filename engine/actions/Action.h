#pragma once

#include "engine/base/Counted.h"

namespace brisk {

class Node;

// Something that changes a node over time, run by the ActionRunner. An action runs on one target at a
// time; `clone` makes a fresh copy to run elsewhere. Lifecycle: `start(target)`, then `step(dt)` every
// tick until `isDone()`, then `stop()` (also called when it is stopped early).
class Action : public Counted {
public:
    static constexpr int kNoTag = -1;

    // A fresh, unstarted copy (autoreleased), or null when the kind cannot be copied.
    virtual Action* clone() const = 0;
    // The action that undoes this one (autoreleased), or null when it has none.
    virtual Action* reverse() const { return nullptr; }

    virtual void start(Node* target);
    virtual void stop();
    // Advances by `dt` seconds.
    virtual void step(float dt) = 0;
    // Applies the state at progress `t` (0 start, 1 end; eases may pass values outside [0, 1]).
    virtual void update(float t) {}
    virtual bool isDone() const { return true; }

    // The node it runs on (null before start and after stop).
    Node* target() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }

protected:
    Node* target_ = nullptr;

private:
    int tag_ = kNoTag;
};

// An action with a known duration (seconds).
class TimedAction : public Action {
public:
    float duration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds < 0.0f ? 0.0f : seconds; }
    TimedAction* clone() const override = 0;
    TimedAction* reverse() const override { return nullptr; }

protected:
    float duration_ = 0.0f;
};

// An action that spreads `update` over its duration by elapsed time; when it ends, `update(1)` sets the
// exact end state.
class IntervalAction : public TimedAction {
public:
    // How close to its duration the elapsed time counts as the end (float sums of frame times land a
    // hair short).
    static constexpr float kTimeTolerance = 1e-5f;
    // The same for the parts of a sequence or the rounds of a repeat, measured inside its time.
    static constexpr float kPartTolerance = 1e-6f;

    // The progress `update` gets after `elapsed` seconds of `duration`: exactly 1 at the end.
    static float progress(float elapsed, float duration) {
        if (duration > 0.0f && elapsed + kTimeTolerance < duration) return elapsed > 0.0f ? elapsed / duration : 0.0f;
        return 1.0f;
    }
    static bool isDoneAt(float elapsed, float duration) { return elapsed + kTimeTolerance >= duration; }

    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    float elapsed() const { return elapsed_; }
    IntervalAction* clone() const override = 0;
    IntervalAction* reverse() const override { return nullptr; }

protected:
    bool initInterval(float duration);

private:
    // The action runner steps plain tweens as data and hands their time back when they stop.
    friend class ActionRunner;
    float elapsed_ = 0.0f;
};

// An action that happens at once: its first step performs it.
class InstantAction : public TimedAction {
public:
    void start(Node* target) override;
    void step(float dt) override;
    void update(float t) override;
    bool isDone() const override { return performed_; }
    InstantAction* clone() const override = 0;
    InstantAction* reverse() const override { return nullptr; }

protected:
    // What the action does; runs once per start.
    virtual void perform() = 0;

private:
    bool performed_ = false;
};

}  // namespace brisk
