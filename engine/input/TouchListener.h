#pragma once

#include <functional>
#include <vector>

#include "engine/input/Event.h"
#include "engine/input/Listener.h"
#include "engine/input/Touch.h"

namespace brisk {

// Receives touches one finger at a time. `onBegan` answers whether the listener claims the touch;
// only the claimer gets that finger's moved, ended and cancelled calls. A swallowing listener's claim
// keeps the touch from the listeners after it. Callbacks may be replaced from inside a callback.
class TouchListener : public Listener {
public:
    using BeganCallback = std::function<bool(Touch*, Event*)>;
    using TouchCallback = std::function<void(Touch*, Event*)>;

    TouchListener() : Listener(Kind::Touch) {}
    static TouchListener* create();
    bool init() { return true; }

    BeganCallback onBegan;
    TouchCallback onMoved;
    TouchCallback onEnded;
    TouchCallback onCancelled;

    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool swallowTouches() const { return swallow_; }
    // Whether the listener holds the claim of `touch`.
    bool hasClaimed(const Touch* touch) const;

private:
    friend class InputRouter;

    bool swallow_ = false;
    std::vector<Touch*> claimed_;  // the router keeps the touches alive
};

}  // namespace brisk
