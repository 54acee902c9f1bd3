/*
 * Sets up a listener for one event name. An empty name is logged and refused with the fields
 * unchanged, while an empty callback is accepted.
 */
#include "engine/input/CustomListener.h"

#include "engine/base/Log.h"

namespace brisk {

CustomListener* CustomListener::create(const std::string& eventName, CustomCallback callback) {
    return createInitialised<CustomListener>(eventName, std::move(callback));
}

bool CustomListener::init(const std::string& eventName, CustomCallback callback) {
    if (eventName.empty()) {
        BRISK_LOG_ERROR("CustomListener: an event name is needed");
        return false;
    }
    eventName_ = eventName;
    onEvent = std::move(callback);
    return true;
}

}  // namespace brisk
