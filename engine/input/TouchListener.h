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
    // A swallowing listener that claims every touch and does nothing with it: what a page, a shade or a
    // pop-up puts before what stands under it. Null when it cannot be made.
    static TouchListener* createBlocking();
    bool init() { return true; }
    // A swallowing listener that hands each touch to `owner`'s `onTouchBegan` (whose answer claims it),
    // `onTouchMoved` and `onTouchEnded`; a cancelled touch ends like a lifted one. Null when it cannot
    // be made. The owner outlives the listener's registration (it removes the listener when it leaves).
    template <class Owner>
    static TouchListener* createSwallowingFor(Owner* owner) {
        TouchListener* listener = create();
        if (listener == nullptr) return nullptr;
        listener->onBegan = [owner](Touch* touch, Event* event) { return owner->onTouchBegan(touch, event); };
        listener->onMoved = [owner](Touch* touch, Event* event) { owner->onTouchMoved(touch, event); };
        listener->onEnded = [owner](Touch* touch, Event* event) { owner->onTouchEnded(touch, event); };
        listener->onCancelled = listener->onEnded;
        listener->setSwallowTouches(true);
        return listener;
    }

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
