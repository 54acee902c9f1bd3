/*
 * Builds touch listeners and looks up the touches that one has claimed.
 */
#include "engine/input/TouchListener.h"

#include <algorithm>

namespace brisk {

TouchListener* TouchListener::create() { return createInitialised<TouchListener>(); }

TouchListener* TouchListener::createBlocking() {
    TouchListener* listener = create();
    if (listener == nullptr) return nullptr;
    // Claiming is enough to block; the other callbacks stay empty.
    listener->onBegan = [](Touch*, Event*) { return true; };
    listener->setSwallowTouches(true);
    return listener;
}

// Compares pointers, since a finger keeps one Touch object throughout.
bool TouchListener::hasClaimed(const Touch* touch) const {
    return std::find(claimed_.begin(), claimed_.end(), touch) != claimed_.end();
}

}  // namespace brisk
