/*
 * Implements the counter's two ways of adding, one wrapping and one capped, and its JSON form.
 */
#include "data/SafeInt.h"

#include <algorithm>
#include <limits>

#include "data/JsonMembers.h"

int SafeInt::changeValue(int delta) {
    // Added as unsigned because signed overflow is undefined in C++.
    value_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(value_) + static_cast<std::uint32_t>(delta));
    return value_;
}

int SafeInt::grantValue(int amount) {
    // Summed in 64 bits so the cap sees the true total: 2147483647 plus 1 stays 2147483647. A
    // negative amount adds 0.
    const std::int64_t sum = static_cast<std::int64_t>(value_) + std::max(amount, 0);
    value_ = static_cast<std::int32_t>(std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
    return value_;
}

void SafeInt::readJson(const rapidjson::Value& object, const char* key) {
    JsonMembers::readInt(object, key, value_);
}

void SafeInt::writeJson(rapidjson::Value& object, rapidjson::Document::AllocatorType& allocator,
                        const char* key) const {
    JsonMembers::writeInt(object, allocator, key, value_);
}
