#include "engine/input/TouchListener.h"

#include <algorithm>

namespace brisk {

TouchListener* TouchListener::create() { return createInitialised<TouchListener>(); }

bool TouchListener::hasClaimed(const Touch* touch) const {
    return std::find(claimed_.begin(), claimed_.end(), touch) != claimed_.end();
}

}  // namespace brisk
