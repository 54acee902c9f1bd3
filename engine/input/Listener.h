#pragma once

#include <cstdint>

#include "engine/base/Counted.h"

namespace brisk {

class Node;

// Base of the input listeners. A listener is registered with the InputRouter either for a node
// (scene-graph priority: front-most node first; it fires only while the node is in the running scene
// and not paused, and goes away with the node) or with a fixed priority (lower first; negative ones
// before every scene-graph listener, positive ones after).
class Listener : public Counted {
public:
    enum class Kind { Touch, Keyboard, Acceleration, Custom };

    Kind kind() const { return kind_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isRegistered() const { return registered_; }
    // The node of a scene-graph listener (null for fixed priority).
    Node* node() const { return node_; }
    int fixedPriority() const { return fixedPriority_; }

protected:
    explicit Listener(Kind kind) : kind_(kind) {}

private:
    friend class InputRouter;

    Kind kind_;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    std::uint64_t sequence_ = 0;
};

}  // namespace brisk
