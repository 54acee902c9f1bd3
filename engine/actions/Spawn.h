#pragma once

#include <initializer_list>
#include <vector>

#include "engine/actions/Action.h"

namespace brisk {

// Runs timed actions together; its duration is the longest one's, and each action ends at its own
// duration.
class Spawn : public IntervalAction {
public:
    static Spawn* create(std::initializer_list<TimedAction*> actions);
    static Spawn* create(const std::vector<TimedAction*>& actions);
    Spawn() = default;
    ~Spawn() override;
    bool init(const std::vector<TimedAction*>& actions);

    Spawn* clone() const override;
    Spawn* reverse() const override;
    void start(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<TimedAction*> actions_;  // retained
    std::vector<bool> finished_;
};

}  // namespace brisk
