/*
 * Ties a callback to one event name, which InputRouter compares exactly when it picks the
 * listeners for a custom event.
 */
#pragma once

#include <functional>
#include <string>

#include "engine/input/CustomEvent.h"
#include "engine/input/Listener.h"

namespace brisk {

// Receives the custom events of one name.
class CustomListener : public Listener {
public:
    using CustomCallback = std::function<void(CustomEvent*)>;

    CustomListener() : Listener(Kind::Custom) {}
    static CustomListener* create(const std::string& eventName, CustomCallback callback);
    bool init(const std::string& eventName, CustomCallback callback);

    const std::string& eventName() const { return eventName_; }
    CustomCallback onEvent;

private:
    // Empty until init() succeeds.
    std::string eventName_;
};

}  // namespace brisk
