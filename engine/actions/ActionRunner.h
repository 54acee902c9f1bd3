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
// The common actions are stepped as data: a plain tween (move, scale, rotate, fade, tint) or delay, a
// sequence of them, a repeat of either, and each of those repeated forever, runs as a record in one
// contiguous array, stepped by its kind in the walk with the same arithmetic as the objects' own
// steps and no virtual call of an action; the objects get their state back when it stops. Every
// other action steps through its own `step`.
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

    // What a step of a plain tween or delay reads and writes, 32 bytes in a dense array of its own
    // (`tweenSteps_`, the same index as the run): the walk's common case streams through these and the
    // walk entries, and reaches the rest of the run only at the end of a round.
    struct TweenStep {
        float elapsed = 0.0f;
        float duration = 0.0f;
        Vec3 from;
        Vec3 to;
    };
    // The rest of a plain tween or delay stepped as data, alone or repeated forever.
    struct TweenRun {
        Node* target = nullptr;
        Vec3 value;
        Tween::Property property = Tween::Property::Position;
        Tween::Mode mode = Tween::Mode::To;
        bool writes = false;   // a tween; a delay only waits
        bool forever = false;  // started again from the node's state at each end
        bool stopped = false;  // removed; its place is reused after the tick
        bool fieldsOnly = false;  // its writes run no code but Node's own setters (Tween::writesFieldsOnly)
    };
    // One tween or pause of a composite run.
    struct Part {
        Vec3 from;
        Vec3 to;
        Vec3 value;
        float duration = 0.0f;
        float begin = 0.0f;  // its start inside its sequence
        Tween::Property property = Tween::Property::Position;
        Tween::Mode mode = Tween::Mode::To;
        bool writes = false;
        IntervalAction* action = nullptr;  // the Tween or Delay it stands for
    };
    // How a composite run is built: its body (one part, or a sequence of parts), repeated a number of
    // times or not; the whole perhaps repeated forever.
    enum class Shape : std::uint8_t { Sequence, RepeatedPart, RepeatedSequence };
    // A sequence or repeat of tweens and delays stepped as data: the state of its timed action (the
    // action itself, or what a RepeatForever repeats) and of everything inside it; its parts lie
    // together in parts_.
    struct Run {
        Node* target = nullptr;
        IntervalAction* timed = nullptr;
        float elapsed = 0.0f;  // of the timed action
        float duration = 0.0f;
        float bodyDuration = 0.0f;  // of the sequence
        std::uint32_t firstPart = 0;
        std::uint32_t parts = 0;
        std::uint32_t current = 0;  // the sequence's part running
        std::uint32_t times = 0;    // rounds of a repeat
        std::uint32_t done = 0;     // rounds done
        Shape shape = Shape::Sequence;
        bool forever = false;
        bool stopped = false;
        bool currentStarted = false;  // the sequence's current part
        bool bodyStarted = false;     // the repeated body
        bool fieldsOnly = false;      // as for a tween run, for every part
    };
    // How an action slot steps: through the action's own `step`, or as one of the runs.
    enum class Steps : std::uint8_t { Object, Tween, Composite };
    // An action slot: the action (retained; null once removed) and its run when it steps as data.
    struct Slot {
        Action* action = nullptr;
        std::uint32_t run = 0;
        Steps steps = Steps::Object;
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
    // How the walk steps a record:
    //  - Skip: dead or paused;
    //  - Fields...: its one action is a run whose writes set only fields (a tween of that property, a
    //    delay, a composite run), so no other code runs in its step and the target needs no holding;
    //  - Slots: every slot in turn, the target held across the steps (they may remove it).
    enum class Walk : std::uint8_t {
        Skip,
        FieldsPosition,
        FieldsScale,
        FieldsRotation,
        FieldsRotation3D,
        FieldsDelay,
        FieldsComposite,
        Slots
    };
    // What the walk reads of a record, 16 bytes in an array beside the records (the same index).
    struct WalkEntry {
        Node* target = nullptr;
        std::uint32_t run = 0;   // of the fields-only run
        std::uint16_t slot = 0;  // the slot that holds it
        Walk walk = Walk::Skip;
    };

    std::uint32_t recordFor(const Node* target) const;
    // Brings the record's walk entry up to date with its slots, pause and death.
    void noteWalk(std::uint32_t record);
    // How the walk steps a fields-only tween run.
    static Walk fieldsWalk(const TweenRun& run);
    // Where a started action steps: a run for the common actions (a plain tween or delay, a
    // sequence of them, a repeat of one of those, each perhaps repeated forever), else the object.
    Slot startRun(Action* action, Node* target);
    // A plain tween's values into a run or part, its start and end into `ends` (a delay leaves it
    // without writes).
    template <typename Values, typename Ends>
    static void takeTweenValues(const Action* action, Values& values, Ends& ends);
    // A tween's write of a run or part at progress `t`, fields-only when its run's writes are.
    static void writeValues(Node* target, Tween::Property property, const Vec3& from, const Vec3& to, float t,
                            bool fieldsOnly);
    // Puts the record in a free place of the array (or at its end); its index.
    template <typename Record>
    static std::uint32_t placeRecord(std::vector<Record>& records, std::vector<std::uint32_t>& free, const Record& record);
    // A step of the slot; true when the action ended.
    bool stepSlot(const Slot& slot, float dt);
    // The steps of the objects, on the runs' data. Composite runs are indexed afresh after each write:
    // a node's setter may start actions, so grow the runs, or stop this one.
    bool stepTween(std::uint32_t run, float dt);
    // stepTween for a fields-only run (of the walk's kind) of the one action of `target`.
    template <Walk kWalk>
    bool stepFieldsTween(std::uint32_t run, Node* target, float dt);
    // After the step that ended the tween's time: true when it ended, or restarted when forever.
    bool endOfTween(std::uint32_t run);
    void restartTween(std::uint32_t run);
    bool stepComposite(std::uint32_t run, float dt);
    void updateTimed(std::uint32_t run, float t);
    void updateRepeat(std::uint32_t run, float t);
    void updateBody(std::uint32_t run, float t);
    void updateSequence(std::uint32_t run, float t);
    void updatePart(std::uint32_t run, std::uint32_t part, float t);
    void startTimed(std::uint32_t run);
    void startBody(std::uint32_t run);
    void startPart(std::uint32_t run, std::uint32_t part);
    Part& partOf(std::uint32_t run, std::uint32_t part) { return parts_[runs_[run].firstPart + part]; }
    // The walk's step of record `r` (`entries` taken afresh when the step may have moved them).
    void stepEntry(const WalkEntry*& entries, std::size_t r, float dt);
    // The record's slots stepped with its target held (the steps may remove it).
    void stepHeld(std::uint32_t record, Node* target, float dt);
    // The slots of a record with more than one action, or with one stepped through its object.
    void stepSlots(std::uint32_t record, float dt);
    // Hands the run's state back to its actions and frees the run's place (after the tick).
    void endRun(const Slot& slot);
    void freeRunPlace(const Slot& slot);
    // A range of `count` parts in parts_ (a freed one of that length when there is one).
    std::uint32_t allocateParts(std::size_t count);
    void removeAt(std::uint32_t record, std::size_t index);
    void removeByTag(int tag, Node* target, bool all);
    void retire(std::uint32_t record);
    // Releases the removed actions (outside a tick) and, once the removed slots and records are as many
    // as the rest, sweeps them out: many removals in a row (a stage torn down) then cost linear time.
    void compact();
    void sweep();

    std::vector<TargetActions> records_;
    std::vector<WalkEntry> walk_;  // one per record
    std::unordered_map<const Node*, std::uint32_t> byTarget_;  // live records only
    std::vector<Action*> released_;  // removed during a tick; released after it
    std::vector<TweenRun> tweens_;
    std::vector<TweenStep> tweenSteps_;  // one per run of tweens_
    std::vector<Run> runs_;
    std::vector<Part> parts_;
    std::vector<std::uint32_t> freeTweens_;  // places of ended runs, reusable
    std::vector<std::uint32_t> freeRuns_;
    std::vector<std::vector<std::uint32_t>> freeParts_;  // by length less one: free ranges of parts_
    std::vector<Slot> endedRuns_;  // ended during a tick; their places are reusable after it
    std::size_t slots_ = 0;    // action slots over all records, removed ones included
    std::size_t garbage_ = 0;  // removed slots and dead records not swept yet
    std::size_t running_ = 0;  // actions running over all records
    bool stepping_ = false;
};

}  // namespace brisk
