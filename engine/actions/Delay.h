#pragma once

#include "engine/actions/Action.h"

namespace brisk {

// Waits for its duration and changes nothing (a pause inside a sequence).
class Delay : public IntervalAction {
public:
    static Delay* create(float duration);
    Delay() = default;
    bool init(float duration) { return initInterval(duration); }

    Delay* clone() const override { return create(duration_); }
    Delay* reverse() const override { return create(duration_); }
};

}  // namespace brisk
