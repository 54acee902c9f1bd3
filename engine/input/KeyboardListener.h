#pragma once

#include <functional>

#include "engine/input/Event.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Listener.h"

namespace brisk {

// Receives key presses and releases (the phone's back key arrives as KeyCode::Back).
class KeyboardListener : public Listener {
public:
    using KeyCallback = std::function<void(KeyCode, Event*)>;

    KeyboardListener() : Listener(Kind::Keyboard) {}
    static KeyboardListener* create();
    bool init() { return true; }

    KeyCallback onPressed;
    KeyCallback onReleased;
};

}  // namespace brisk
