/*
 * Reads, writes and draws from an inclusive integer range. Reading puts the bounds in order, which
 * the draw relies on.
 */
#include "data/RandomValue.h"

#include <cstring>
#include <random>
#include <utility>

#include "data/JsonMembers.h"
#include "engine/base/Random.h"

void RandomValue::readJson(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* pair = object.IsObject() && key ? JsonMembers::find(object, key) : nullptr;
    if (pair != nullptr && pair->IsObject()) {
        const rapidjson::Value* low = JsonMembers::find(*pair, "min");
        const rapidjson::Value* high = JsonMembers::find(*pair, "max");
        if (low != nullptr && low->IsInt()) m_min = low->GetInt();
        if (high != nullptr && high->IsInt()) m_max = high->GetInt();
    }
    // The distribution in getRandom() requires min not above max. A saved min of 9 and max of 4
    // become 4 and 9; a lone min of 5 on a fresh value gives 0 to 5.
    if (m_min > m_max) std::swap(m_min, m_max);
}

void RandomValue::writeJson(rapidjson::Value& object, rapidjson::Document::AllocatorType& allocator,
                            const char* key) const {
    if (!object.IsObject() || key == nullptr) return;
    rapidjson::Value pair(rapidjson::kObjectType);
    pair.AddMember("min", m_min, allocator);
    pair.AddMember("max", m_max, allocator);
    // The key is copied into the document's allocator, so the caller's string may go away
    // afterwards.
    rapidjson::Value name(key, static_cast<rapidjson::SizeType>(std::strlen(key)), allocator);
    object.AddMember(name, pair, allocator);
}

int RandomValue::getRandom() const {
    std::uniform_int_distribution<int> range(m_min, m_max);
    return range(brisk::Random::engine());
}

void RandomValue::exportScriptTable(void*, const char*) const {}
