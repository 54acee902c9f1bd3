/*
 * Reads an increase and a multiple from a nested JSON object and writes them back under the same
 * member names, so a pair written into a fresh object reads back equal. Reading replaces the two
 * fields independently, starting from their current values.
 */
#include "data/IncrementLoader.h"

#include <cstring>

#include "data/JsonMembers.h"

namespace {

void readInt(const rapidjson::Value& object, const char* name, std::int32_t& field) {
    const rapidjson::Value* member = JsonMembers::find(object, name);
    if (member != nullptr && member->IsInt()) field = member->GetInt();
}

}  // namespace

void IncrementLoader::readJson(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject() || key == nullptr) return;
    const rapidjson::Value* pair = JsonMembers::find(object, key);
    if (pair == nullptr || !pair->IsObject()) return;
    readInt(*pair, "increase", m_increase);
    readInt(*pair, "multiple", m_multiple);
}

void IncrementLoader::writeJson(rapidjson::Value& object, rapidjson::Document::AllocatorType& allocator,
                                const char* key) const {
    if (!object.IsObject() || key == nullptr) return;
    rapidjson::Value pair(rapidjson::kObjectType);
    pair.AddMember("increase", m_increase, allocator);
    pair.AddMember("multiple", m_multiple, allocator);
    // This constructor copies the key's characters through the allocator, so the key may be a
    // temporary. AddMember then moves both name and pair, leaving them null.
    rapidjson::Value name(key, static_cast<rapidjson::SizeType>(std::strlen(key)), allocator);
    object.AddMember(name, pair, allocator);
}

void IncrementLoader::exportScriptTable(void*, const char*) const {}
