#pragma once

#include <rapidjson/document.h>

#include <cstdint>

// The integer counter of item counts, rewards and player counters. Arithmetic wraps in 32-bit two's
// complement, as the saved documents expect.
class SafeInt {
public:
    SafeInt() = default;
    SafeInt(int value) : value_(value) {}
    SafeInt(const SafeInt& other) = default;
    SafeInt& operator=(const SafeInt& other) = default;

    int getValue() const { return value_; }
    void setValue(int value) { value_ = value; }
    // Adds and returns the new value.
    int changeValue(int delta);
    int changeValue(const SafeInt& other) { return changeValue(other.value_); }
    // Adds a grant of `amount` (0 or more) and returns the new value, held at the largest int instead
    // of wrapping: a counter that is 0 or more never turns negative, which readers take as unlimited.
    int grantValue(int amount);

    // Takes the first member named `key` when it holds an integer that fits 32 bits; otherwise the value
    // stays as it was.
    void readJson(const rapidjson::Value& object, const char* key);
    // Appends `key` (not copied: pass a literal) with the value as a JSON integer. A key written twice
    // gives two members.
    void writeJson(rapidjson::Value& object, rapidjson::Document::AllocatorType& allocator, const char* key) const;

private:
    std::int32_t value_ = 0;
};
