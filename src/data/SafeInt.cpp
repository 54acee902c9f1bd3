#include "data/SafeInt.h"

#include "data/JsonMembers.h"

int SafeInt::changeValue(int delta) {
    value_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(value_) + static_cast<std::uint32_t>(delta));
    return value_;
}

void SafeInt::readJson(const rapidjson::Value& object, const char* key) {
    JsonMembers::readInt(object, key, value_);
}

void SafeInt::writeJson(rapidjson::Value& object, rapidjson::Document::AllocatorType& allocator,
                        const char* key) const {
    JsonMembers::writeInt(object, allocator, key, value_);
}
