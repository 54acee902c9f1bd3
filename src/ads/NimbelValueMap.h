#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <rapidjson/document.h>

#include "engine/base/Value.h"

// A small non-owning typed read view over either a JSON value or an engine value, so that the ad
// configuration readers and the server order handler walk both representations with one interface.
// The viewed document or map must outlive the view. Writes work on views of engine maps only.
class NimbelValueMap {
public:
    enum Kind : std::uint8_t { kEmpty = 0, kJson = 1, kEngine = 2 };
    enum EmplaceMode { kAssign = 0, kReplaceOnly = 1, kInsertOnly = 2 };

    using Visitor = std::function<void(const std::string& key, const NimbelValueMap& value)>;
    using BreakingVisitor = std::function<bool(const std::string& key, const NimbelValueMap& value)>;

    NimbelValueMap() = default;
    NimbelValueMap(const rapidjson::Value& json) : value(const_cast<rapidjson::Value*>(&json)), kind(kJson) {}
    NimbelValueMap(const brisk::Value& engine) : value(const_cast<brisk::Value*>(&engine)), kind(kEngine) {}

    NimbelValueMap& setJsonValue(const rapidjson::Value* json);
    NimbelValueMap& setValue(const brisk::Value* engine);
    NimbelValueMap& operator=(const rapidjson::Value& json) { return setJsonValue(&json); }
    NimbelValueMap& operator=(const brisk::Value& engine) { return setValue(&engine); }
    void clear();

    const rapidjson::Value* getJsonValue() const { return kind == kJson ? static_cast<rapidjson::Value*>(value) : nullptr; }
    const brisk::Value* getValue() const { return kind == kEngine ? static_cast<brisk::Value*>(value) : nullptr; }
    std::uint8_t getValueType() const { return kind; }
    bool hasError() const { return value == nullptr || kind == kEmpty; }

    // An empty view reads 0, false or "". JSON booleans read as 0/1 and other kinds as 0 or "".
    int asInt() const;
    bool asBool() const { return asInt() != 0; }
    float asFloat() const;
    std::int64_t asLongLong() const;
    std::string asString() const;
    bool isMap() const;
    int getMemberCount() const;

    // -1 (and no call) when the view is not a map; otherwise the number of members visited.
    int forEach(const Visitor& visit) const;
    // Stops after the first member for which `visit` answers false; that member is counted.
    int forEachWithBreak(const BreakingVisitor& visit) const;
    NimbelValueMap& findKeyToMap(const std::string& key, NimbelValueMap* out) const;
    NimbelValueMap operator[](const std::string& key) const;
    NimbelValueMap at(const std::string& key) const { return (*this)[key]; }

    NimbelValueMap put(const std::string& key, const brisk::Value& stored);
    NimbelValueMap putMap(const std::string& key);
    NimbelValueMap emplaceKeyValueForValueMap(const std::string& key, const brisk::Value& stored, EmplaceMode mode);
    bool copyMapToValueMap(brisk::ValueMap& target) const;
    bool copyMapFromDataMapWhenThisIsValueMap(const NimbelValueMap& other);

private:
    brisk::ValueMap* engineMap() const;

    void* value = nullptr;
    std::uint8_t kind = kEmpty;
};
