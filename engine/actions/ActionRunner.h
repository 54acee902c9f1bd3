#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/base/Counted.h"

namespace brisk {

class Action;
class Node;

// Steps every running action once per tick (the stage schedules it before all node updates). It
// retains the actions it runs, not their targets: a node's destruction removes its actions, and a
// target is retained only while its actions step, so an action may remove its own node. Actions of a
// paused target (a node outside the running scene) stand still. Actions started during a tick first
// step on the next tick.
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

    // Records live by value, in the order their targets first got an action; a record whose actions
    // all ended is only flagged dead and swept out later, so indices hold during a tick.
    struct TargetActions {
        Node* target = nullptr;
        // The action slots, retained; null ones are removed actions. The first slot is kept inline:
        // most targets run one action at a time, and the walk then reaches it without a list.
        Action* first = nullptr;
        std::vector<Action*> more;
        std::uint32_t slots = 0;
        std::uint32_t running = 0;  // the non-null slots
        bool paused = false;
        bool dead = false;

        Action*& at(std::size_t slot) { return slot == 0 ? first : more[slot - 1]; }
        Action* at(std::size_t slot) const { return slot == 0 ? first : more[slot - 1]; }
        void append(Action* action);
        // Drops the null slots, keeping the order of the rest.
        void dropEmptySlots();
    };

    std::uint32_t recordFor(const Node* target) const;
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
    std::size_t slots_ = 0;    // action slots over all records, removed ones included
    std::size_t garbage_ = 0;  // removed slots and dead records not swept yet
    std::size_t running_ = 0;  // actions running over all records
    bool stepping_ = false;
};

}  // namespace brisk
