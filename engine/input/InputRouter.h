#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Counted.h"
#include "engine/input/Acceleration.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Vec2.h"

namespace brisk {

class Listener;
class Node;
class Touch;

// Delivers input to listeners. The runner hands in raw input (touches in view pixels, top-left
// origin; keys; accelerometer samples); touches are converted to scene points through the stage's
// design-resolution mapping. Order of listeners: fixed priorities below 0 (lower first), then
// scene-graph listeners front-most first (reverse drawing order of the running scene: global z, then
// tree order, a node before its negative-z children), then fixed priorities above 0. Listeners of the
// same place keep the order they were added in. Every dispatch walks a retained copy of the listener
// list, so callbacks may add, remove or change listeners (their own included); a listener removed
// or disabled during a dispatch is not called after that. GL-thread only.
class InputRouter {
public:
    InputRouter();
    ~InputRouter();
    InputRouter(const InputRouter&) = delete;
    InputRouter& operator=(const InputRouter&) = delete;

    // Registers at scene-graph priority for `node` (retains the listener). A listener can be
    // registered once; a second registration is refused with a log line.
    void addListener(Listener* listener, Node* node);
    // Registers at a fixed priority; 0 is reserved for scene-graph listeners and is refused.
    void addListener(Listener* listener, int fixedPriority);
    void removeListener(Listener* listener);
    // Every listener registered for `node` (and, when `recursive`, for its subtree).
    void removeListenersFor(Node* node, bool recursive = false);
    void removeCustomListeners(const std::string& eventName);
    void removeAllListeners();
    std::size_t listenerCount() const;

    // Turns all dispatching off or on.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // ---- Raw input from the runner --------------------------------------------------------------
    // Touch coordinates are clamped into [-kTouchReach, kTouchReach] view pixels as they come in (a
    // coordinate that is not a number becomes 0), so nothing behind the router sees a point no screen
    // can give: a far or broken coordinate from the host moves the game no more than a long drag.
    static constexpr float kTouchReach = 16384.0f;
    static Vec2 saneViewPoint(const Vec2& point);
    void handleTouchesBegin(const std::vector<int>& ids, const std::vector<Vec2>& viewPoints);
    void handleTouchesMove(const std::vector<int>& ids, const std::vector<Vec2>& viewPoints);
    void handleTouchesEnd(const std::vector<int>& ids, const std::vector<Vec2>& viewPoints);
    void handleTouchesCancel(const std::vector<int>& ids, const std::vector<Vec2>& viewPoints);
    void handleKey(KeyCode key, bool pressed);
    // Dropped while the accelerometer is off.
    void handleAcceleration(const Acceleration& sample);
    void setAccelerometerEnabled(bool enabled) { accelerometerEnabled_ = enabled; }
    bool isAccelerometerEnabled() const { return accelerometerEnabled_; }
    // Wished time between samples (the runner may use it).
    void setAccelerometerInterval(double seconds) { accelerometerInterval_ = seconds; }
    double accelerometerInterval() const { return accelerometerInterval_; }

    // Sends a custom event to the listeners of that name.
    void dispatchCustomEvent(const std::string& name, void* data = nullptr);

    // Fingers currently down.
    std::size_t activeTouchCount() const { return touches_.size(); }

private:
    enum class Phase { Began, Moved, Ended, Cancelled };

    void registerListener(Listener* listener, Node* node, int fixedPriority);
    void unregister(Listener* listener);
    // Listeners of a kind in dispatch order (retained copies).
    std::vector<Retained<Listener>> ordered(int kind, const std::string* eventName) const;
    bool isLive(const Listener* listener) const;
    void handleTouches(Phase phase, const std::vector<int>& ids, const std::vector<Vec2>& viewPoints);
    void dispatchTouch(Phase phase, Touch* touch);

    std::vector<Listener*> listeners_;  // retained, in registration order
    std::map<int, Retained<Touch>> touches_;
    std::uint64_t nextSequence_ = 0;
    bool enabled_ = true;
    bool accelerometerEnabled_ = false;
    double accelerometerInterval_ = 1.0 / 60.0;
};

}  // namespace brisk
