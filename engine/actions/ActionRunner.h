#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/actions/Tween.h"
#include "engine/base/Counted.h"

namespace brisk {

class Action;
class Node;

// Steps every running action once per tick (the stage schedules it before all node updates). It
// retains the actions it runs, not their targets: a node's destruction removes its actions, and a
// target is retained only while its actions step, so an action may remove its own node. Actions of a
// paused target (a node outside the running scene) stand still. Actions started during a tick first
// step on the next tick.
//
// The common actions are stepped as data: a plain tween (move, scale, rotate, fade, tint), alone or
// repeated forever, runs as a record in one contiguous array, stepped by its kind in the walk with
// the same arithmetic as the objects' own steps and no virtual call of the action; the tween object
// gets its state back when it stops. Every other action steps through its own `step`.
class ActionRunner : public Counted {
public:
    static ActionRunner* create();
    bool init() { return true; }
    ActionRunner();
    ~ActionRunner() override;

    // Starts `action` on `target`; an action already running is refused with a log line.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    // The first (or every) action of the target with that tag.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActions();
    Action* actionByTag(int tag, const Node* target) const;
    std::size_t runningActionCount(const Node* target) const;
    std::size_t totalActionCount() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);

private:
    static constexpr std::uint32_t kNoRecord = 0xffffffffu;
    static constexpr std::uint32_t kNoRun = 0xffffffffu;

    // A tween stepped as data: the state of a plain tween, or of the tween a RepeatForever repeats.
    struct TweenRun {
        Node* target = nullptr;
        Tween* tween = nullptr;
        float elapsed = 0.0f;
        float duration = 0.0f;
        Vec3 from;
        Vec3 to;
        Vec3 value;
        Tween::Property property = Tween::Property::Position;
        Tween::Mode mode = Tween::Mode::To;
        bool forever = false;  // repeated: started again from the node's state at each end
        bool stopped = false;  // removed; its place is reused after the tick
    };
    // An action slot: the action (retained; null once removed) and its run when it steps as data.
    struct Slot {
        Action* action = nullptr;
        std::uint32_t run = kNoRun;
    };

    // Records live by value, in the order their targets first got an action; a record whose actions
    // all ended is only flagged dead and swept out later, so indices hold during a tick.
    struct TargetActions {
        Node* target = nullptr;
        // The action slots; null ones are removed actions. The first slot is kept inline: most targets
        // run one action at a time, and the walk then reaches it without a list.
        Slot first;
        std::vector<Slot> more;
        std::uint32_t slots = 0;
        std::uint32_t running = 0;  // the non-null slots
        bool paused = false;
        bool dead = false;

        Slot& at(std::size_t slot) { return slot == 0 ? first : more[slot - 1]; }
        const Slot& at(std::size_t slot) const { return slot == 0 ? first : more[slot - 1]; }
        void append(Slot slot);
        // Drops the null slots, keeping the order of the rest.
        void dropEmptySlots();
    };

    std::uint32_t recordFor(const Node* target) const;
    // A run for a started plain tween or forever-repeated plain tween; kNoRun for other actions.
    std::uint32_t startRun(Action* action, Node* target);
    void stepRun(std::uint32_t run, float dt);
    bool runIsDone(std::uint32_t run) const;
    // Hands the run's state back to its tween and frees the run's place (after the tick).
    void endRun(std::uint32_t run);
    void prefetchAhead(std::size_t record, std::size_t count) const;
    void removeAt(std::uint32_t record, std::size_t index);
    void removeByTag(int tag, Node* target, bool all);
    void retire(std::uint32_t record);
    // Releases the removed actions (outside a tick) and, once the removed slots and records are as many
    // as the rest, sweeps them out: many removals in a row (a stage torn down) then cost linear time.
    void compact();
    void sweep();

    std::vector<TargetActions> records_;
    std::unordered_map<const Node*, std::uint32_t> byTarget_;  // live records only
    std::vector<Action*> released_;  // removed during a tick; released after it
    std::vector<TweenRun> runs_;
    std::vector<std::uint32_t> freeRuns_;     // places of ended runs, reusable
    std::vector<std::uint32_t> endedRuns_;    // ended during a tick; reusable after it
    std::size_t slots_ = 0;    // action slots over all records, removed ones included
    std::size_t garbage_ = 0;  // removed slots and dead records not swept yet
    std::size_t running_ = 0;  // actions running over all records
    bool stepping_ = false;
};

}  // namespace brisk
