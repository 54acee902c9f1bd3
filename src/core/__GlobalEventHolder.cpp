/*
 * Fills an event with copies of its text and numbers and the sender's bare data pointer, which is
 * never freed here.
 */
#include "core/__GlobalEventHolder.h"

__GlobalEventHolder* __GlobalEventHolder::create(const std::string& text, int type, int value, void* data) {
    return brisk::createInitialised<__GlobalEventHolder>(text, type, value, data);
}

bool __GlobalEventHolder::init(const std::string& text, int type, int value, void* data) {
    text_ = text;
    type_ = type;
    value_ = value;
    data_ = data;
    return true;
}
