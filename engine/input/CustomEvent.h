#pragma once

#include <string>

#include "engine/input/Event.h"

namespace brisk {

// An event sent by name with an untyped data pointer (owned by the sender).
class CustomEvent : public Event {
public:
    CustomEvent(std::string name, void* data) : Event(Type::Custom), name_(std::move(name)), data_(data) {}
    const std::string& name() const { return name_; }
    void* data() const { return data_; }

private:
    std::string name_;
    void* data_;
};

}  // namespace brisk
