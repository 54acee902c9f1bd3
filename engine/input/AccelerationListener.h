#pragma once

#include <functional>

#include "engine/input/Acceleration.h"
#include "engine/input/Event.h"
#include "engine/input/Listener.h"

namespace brisk {

// Receives accelerometer samples while the router's accelerometer is on.
class AccelerationListener : public Listener {
public:
    using AccelerationCallback = std::function<void(const Acceleration&, Event*)>;

    AccelerationListener() : Listener(Kind::Acceleration) {}
    static AccelerationListener* create(AccelerationCallback callback);
    bool init(AccelerationCallback callback);

    AccelerationCallback onAcceleration;
};

}  // namespace brisk
