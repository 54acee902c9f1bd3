#pragma once

#include "engine/actions/Action.h"

namespace brisk {

// Runs an interval action over and over until stopped; time left over at the end of one round goes
// into the next.
class RepeatForever : public Action {
public:
    static RepeatForever* create(IntervalAction* action);
    RepeatForever() = default;
    ~RepeatForever() override;
    bool init(IntervalAction* action);

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    void start(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    IntervalAction* inner() const { return action_; }

private:
    IntervalAction* action_ = nullptr;  // retained
};

}  // namespace brisk
