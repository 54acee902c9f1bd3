#pragma once

#include <string>

namespace brisk {

class Node;

// What a listener callback receives besides its data: the kind of event, the node of the listener
// being called and the means to stop the event from reaching the listeners after it.
class Event {
public:
    enum class Type { Touch, Keyboard, Acceleration, Custom };

    explicit Event(Type type) : type_(type) {}
    virtual ~Event() = default;

    Type type() const { return type_; }
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    // The node the called listener is registered for (null for fixed-priority listeners).
    Node* currentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* node) { currentTarget_ = node; }

private:
    Type type_;
    bool stopped_ = false;
    Node* currentTarget_ = nullptr;
};

}  // namespace brisk
