#pragma once

#include <cstdint>

#include "data/IncrementLoader.h"

// A base value with an additive increase and a multiplier: result = multiplier x (increase + base) + 0.5,
// in single precision, cut toward zero.
class ValueIncrement {
public:
    static constexpr unsigned int kIncreaseKind = 0;

    ValueIncrement() = default;
    ValueIncrement(const ValueIncrement& other) = default;
    ValueIncrement& operator=(const ValueIncrement& other) = default;
    explicit ValueIncrement(const IncrementLoader& loader)
        : m_increase(loader.m_increase), m_multiple(loader.getMultiple()) {}

    // Increase 0 and multiplier 1; the base value stays.
    void clear();
    void setValue(int value) { m_value = value; }
    // 1 + m x 0.0001 in single precision.
    static float getMultiple(int multiple);
    // Kind 0 adds to the increase; any other kind multiplies the multiplier by getMultiple(amount).
    void updateIncrement(unsigned int kind, int amount);
    void updateIncrement(const ValueIncrement& other);
    int getResult(int base) const;
    int getResult() const { return getResult(m_value); }

    std::int32_t m_value = 0;
    std::int32_t m_increase = 0;
    float m_multiple = 1.0f;
};
