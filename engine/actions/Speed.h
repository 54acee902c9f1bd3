#pragma once

#include "engine/actions/Action.h"

namespace brisk {

// Runs an action faster (speed > 1) or slower (< 1); the speed may change while it runs.
class Speed : public Action {
public:
    static Speed* create(Action* action, float speed);
    Speed() = default;
    ~Speed() override;
    bool init(Action* action, float speed);

    Speed* clone() const override;
    Speed* reverse() const override;
    void start(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return action_->isDone(); }

    void setSpeed(float speed) { speed_ = speed; }
    float speed() const { return speed_; }
    Action* inner() const { return action_; }

private:
    Action* action_ = nullptr;  // retained
    float speed_ = 1.0f;
};

}  // namespace brisk
