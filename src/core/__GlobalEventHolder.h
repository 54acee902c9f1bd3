#pragma once

#include <string>

#include "engine/base/Counted.h"

// One event of the utility service's event bus: a text, a type, a value (0 for a global event) and an
// untyped data pointer owned by the sender. Made autoreleased; it lives through the synchronous dispatch.
class __GlobalEventHolder : public brisk::Counted {
public:
    static __GlobalEventHolder* create(const std::string& text, int type, int value, void* data);
    bool init(const std::string& text, int type, int value, void* data);

    const std::string& text() const { return text_; }
    int type() const { return type_; }
    int value() const { return value_; }
    void* data() const { return data_; }

private:
    std::string text_;
    int type_ = 0;
    int value_ = 0;
    void* data_ = nullptr;
};
