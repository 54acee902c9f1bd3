/*
 * Gives one reading interface over two kinds of tree, parsed rapidjson values and the engine's own
 * values. A view holds a bare pointer and a kind tag and owns nothing, so the tree must outlive
 * it. Readers branch on the kind and answer zero, empty or false when the value does not fit.
 * Writing works on engine maps alone and goes straight into the viewed tree.
 */
#include "ads/NimbelValueMap.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/DataCoder.h"

namespace {

// C rules: leading white space and a sign, then digits up to the first other character.
std::int64_t readInteger64(const char* text) {
    if (text == nullptr) return 0;
    return std::strtoll(text, nullptr, 10);
}

int readInteger(const char* text) {
    const std::int64_t wide = readInteger64(text);
    // Clamped instead of cut to 32 bits: the text "3000000000" gives 2147483647.
    if (wide > INT_MAX) return INT_MAX;
    if (wide < INT_MIN) return INT_MIN;
    return static_cast<int>(wide);
}

}  // namespace

NimbelValueMap& NimbelValueMap::setJsonValue(const rapidjson::Value* json) {
    // One untyped pointer serves both kinds, hence the cast; `kind` must change with it, as it
    // decides what the pointer is cast back to.
    value = const_cast<rapidjson::Value*>(json);
    kind = json != nullptr ? kJson : kEmpty;
    return *this;
}

NimbelValueMap& NimbelValueMap::setValue(const brisk::Value* engine) {
    value = const_cast<brisk::Value*>(engine);
    kind = engine != nullptr ? kEngine : kEmpty;
    return *this;
}

void NimbelValueMap::clear() {
    value = nullptr;
    kind = kEmpty;
}

// JSON numbers count only when they are integers in the int range, so 3.5 and 3000000000 both give
// 0, while the text "12abc" gives 12 and a too large number in a text is clamped.
int NimbelValueMap::asInt() const {
    if (hasError()) return 0;
    if (const brisk::Value* engine = getValue()) return engine->asInt();
    const rapidjson::Value& json = *getJsonValue();
    if (json.IsInt()) return json.GetInt();
    if (json.IsString()) return readInteger(json.GetString());
    if (json.IsBool()) return json.GetBool() ? 1 : 0;
    return 0;
}

// Unlike `asInt`, a JSON true gives 0 here.
float NimbelValueMap::asFloat() const {
    if (hasError()) return 0.0f;
    if (const brisk::Value* engine = getValue()) return engine->asFloat();
    const rapidjson::Value& json = *getJsonValue();
    if (json.IsNumber()) return static_cast<float>(json.GetDouble());
    if (json.IsString()) return std::strtof(json.GetString(), nullptr);
    return 0.0f;
}

std::int64_t NimbelValueMap::asLongLong() const {
    if (hasError()) return 0;
    // Read through the text form, because the engine value's `asInt` could not carry 64 bits.
    if (const brisk::Value* engine = getValue()) return readInteger64(engine->asString().c_str());
    const rapidjson::Value& json = *getJsonValue();
    if (json.IsInt64()) return json.GetInt64();
    if (json.IsString()) return readInteger64(json.GetString());
    return 0;
}

// A JSON number or bool is not turned into text; it gives an empty string.
std::string NimbelValueMap::asString() const {
    if (hasError()) return std::string();
    if (const brisk::Value* engine = getValue()) return engine->asString();
    const rapidjson::Value& json = *getJsonValue();
    // Up to the first zero character, as a C text would end.
    if (json.IsString()) return std::string(json.GetString());
    return std::string();
}

bool NimbelValueMap::isMap() const {
    if (hasError()) return false;
    if (const brisk::Value* engine = getValue()) return engine->type() == brisk::Value::Type::Map;
    return getJsonValue()->IsObject();
}

int NimbelValueMap::getMemberCount() const {
    if (!isMap()) return 0;
    if (const brisk::Value* engine = getValue()) return static_cast<int>(engine->asMap().size());
    return static_cast<int>(getJsonValue()->MemberCount());
}

int NimbelValueMap::forEach(const Visitor& visit) const {
    // The adapter always returns true, so the walk never stops early.
    return forEachWithBreak([&visit](const std::string& key, const NimbelValueMap& member) {
        visit(key, member);
        return true;
    });
}

// Returns -1 when this is not a map, which keeps that case apart from an empty map's 0. The entry
// that stops the walk is counted: stopping at the second one returns 2. Each member is passed as a
// view into the tree, so a visitor must not erase the entry it is given.
int NimbelValueMap::forEachWithBreak(const BreakingVisitor& visit) const {
    if (!isMap()) return -1;
    int visited = 0;
    if (const brisk::Value* engine = getValue()) {
        for (const auto& entry : engine->asMap()) {
            ++visited;
            if (!visit(entry.first, NimbelValueMap(entry.second))) break;
        }
        return visited;
    }
    for (const auto& member : getJsonValue()->GetObject()) {
        ++visited;
        // Built with its length, so a key containing a zero character is kept whole.
        const std::string key(member.name.GetString(), member.name.GetStringLength());
        if (!visit(key, NimbelValueMap(member.value))) break;
    }
    return visited;
}

NimbelValueMap& NimbelValueMap::findKeyToMap(const std::string& key, NimbelValueMap* out) const {
    // Cleared first, so a missing key leaves no earlier result behind. For the same reason `out`
    // must not be this view itself.
    out->clear();
    if (!isMap()) return *out;
    if (const brisk::Value* engine = getValue()) {
        const auto found = engine->asMap().find(key);
        if (found != engine->asMap().end()) out->setValue(&found->second);
        return *out;
    }
    for (const auto& member : getJsonValue()->GetObject()) {
        // Lengths are compared first, which keeps memcmp inside both buffers. If a JSON object
        // repeats a key, the first occurrence is found.
        if (member.name.GetStringLength() == key.size() &&
            std::memcmp(member.name.GetString(), key.data(), key.size()) == 0) {
            out->setJsonValue(&member.value);
            break;
        }
    }
    return *out;
}

// A missing key gives an empty view, so lookups can be chained without a check at each level.
NimbelValueMap NimbelValueMap::operator[](const std::string& key) const {
    NimbelValueMap found;
    findKeyToMap(key, &found);
    return found;
}

// Null for JSON and for engine values that are not maps; the writing methods rely on this to
// refuse them.
brisk::ValueMap* NimbelValueMap::engineMap() const {
    brisk::Value* engine = kind == kEngine ? static_cast<brisk::Value*>(value) : nullptr;
    if (engine == nullptr || engine->type() != brisk::Value::Type::Map) return nullptr;
    return &engine->mutableMap();
}

NimbelValueMap NimbelValueMap::put(const std::string& key, const brisk::Value& stored) {
    return emplaceKeyValueForValueMap(key, stored, kAssign);
}

// Replaces whatever the key held, even a filled map. The returned view points at the new map
// inside this one, so a `put` on it lands in the same tree.
NimbelValueMap NimbelValueMap::putMap(const std::string& key) {
    return put(key, brisk::Value(brisk::ValueMap()));
}

// kInsertOnly leaves an existing key alone, kReplaceOnly does not create a missing one, and
// kAssign does either. A refused write returns an empty view.
NimbelValueMap NimbelValueMap::emplaceKeyValueForValueMap(const std::string& key, const brisk::Value& stored,
                                                          EmplaceMode mode) {
    brisk::ValueMap* map = engineMap();
    if (map == nullptr) return NimbelValueMap();
    const auto found = map->find(key);
    if (mode == kReplaceOnly && found == map->end()) return NimbelValueMap();
    if (mode == kInsertOnly && found != map->end()) return NimbelValueMap();
    // Taken by reference so that the returned view points at the stored copy, not at the caller's
    // value; it is usable only while the entry stays in the map.
    brisk::Value& slot = (*map)[key];
    slot = stored;
    return NimbelValueMap(slot);
}

bool NimbelValueMap::copyMapToValueMap(brisk::ValueMap& target) const {
    if (!isMap()) return false;
    if (const brisk::Value* engine = getValue()) {
        // The target's former entries are replaced, not merged. Copying a map onto itself is
        // skipped but still reports success.
        if (&engine->asMap() != &target) target = engine->asMap();
        return true;
    }
    return DataCoder::getInstance()->convertJsonMapToValueMap(*getJsonValue(), target);
}

// Both sides are checked before anything is written, so a failed check leaves this map unchanged.
bool NimbelValueMap::copyMapFromDataMapWhenThisIsValueMap(const NimbelValueMap& other) {
    brisk::ValueMap* map = engineMap();
    if (map == nullptr || !other.isMap()) return false;
    return other.copyMapToValueMap(*map);
}
