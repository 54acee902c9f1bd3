#pragma once

#include <initializer_list>
#include <vector>

#include "engine/actions/Action.h"

namespace brisk {

// Runs timed actions one after the other; its duration is their sum. Instant actions in it happen
// when their turn comes (a sequence of instants all happens on its first step). The sequence stops
// at once when one of its actions stops it (for instance a call that removes the node with cleanup).
class Sequence : public IntervalAction {
public:
    static Sequence* create(std::initializer_list<TimedAction*> actions);
    static Sequence* create(const std::vector<TimedAction*>& actions);
    Sequence() = default;
    ~Sequence() override;
    // Null actions are refused (creation fails with a log line).
    bool init(const std::vector<TimedAction*>& actions);

    Sequence* clone() const override;
    // The reverses in reverse order; null when one of them has no reverse.
    Sequence* reverse() const override;
    void start(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    // The action runner steps the common ones as data and hands their state back when they stop.
    friend class ActionRunner;
    std::vector<TimedAction*> actions_;  // retained
    std::vector<float> starts_;
    std::size_t current_ = 0;
    bool currentStarted_ = false;
};

}  // namespace brisk
