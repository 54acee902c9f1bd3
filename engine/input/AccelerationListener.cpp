/*
 * Stores the sample callback in the listener; init() accepts an empty one, and InputRouter then
 * skips the listener.
 */
#include "engine/input/AccelerationListener.h"

namespace brisk {

AccelerationListener* AccelerationListener::create(AccelerationCallback callback) {
    return createInitialised<AccelerationListener>(std::move(callback));
}

bool AccelerationListener::init(AccelerationCallback callback) {
    onAcceleration = std::move(callback);
    return true;
}

}  // namespace brisk
