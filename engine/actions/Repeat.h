#pragma once

#include <cstdint>

#include "engine/actions/Action.h"

namespace brisk {

// Runs a timed action `times` times in a row (restarting it from the node's state each time).
class Repeat : public IntervalAction {
public:
    static Repeat* create(TimedAction* action, std::uint32_t times);
    Repeat() = default;
    ~Repeat() override;
    bool init(TimedAction* action, std::uint32_t times);

    Repeat* clone() const override;
    Repeat* reverse() const override;
    void start(Node* target) override;
    void stop() override;
    void update(float t) override;
    TimedAction* inner() const { return action_; }

private:
    // The action runner steps the common ones as data and hands their state back when they stop.
    friend class ActionRunner;
    TimedAction* action_ = nullptr;  // retained
    std::uint32_t times_ = 1;
    std::uint32_t done_ = 0;
    bool innerStarted_ = false;
};

}  // namespace brisk
