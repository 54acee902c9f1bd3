/*
 * Collects bonuses and applies them to a base in one step: increases add up, while multipliers
 * compound.
 */
#include "data/ValueIncrement.h"

void ValueIncrement::clear() {
    m_increase = 0;
    m_multiple = 1.0f;
}

float ValueIncrement::getMultiple(int multiple) {
    return 1.0f + static_cast<float>(multiple) * IncrementLoader::kMultipleUnit;
}

void ValueIncrement::updateIncrement(unsigned int kind, int amount) {
    if (kind == kIncreaseKind) {
        m_increase += amount;
    } else {
        m_multiple *= getMultiple(amount);
    }
}

void ValueIncrement::updateIncrement(const ValueIncrement& other) {
    m_increase += other.m_increase;
    m_multiple *= other.m_multiple;
}

int ValueIncrement::getResult(int base) const {
    const float sum = static_cast<float>(m_increase) + static_cast<float>(base);
    // Base 100, increase 10 and one multiplier update of 2000 give 1.2 x 110 + 0.5 = 132.5, cut to
    // 132.
    const float result = m_multiple * sum + 0.5f;
    return static_cast<int>(result);
}
