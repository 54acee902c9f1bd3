#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace brisk {

class Value;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueList = std::vector<Value>;

// A variant of the few kinds that configuration files and property lists hold. Conversions between
// kinds follow the C rules the game's data relies on: "12abc" as an int is 12, "x" is 0.
class Value {
public:
    enum class Type { Null, Bool, Int, Float, Double, String, Map, List };

    Value() = default;
    Value(bool v);
    Value(int v);
    Value(std::int64_t v);
    Value(float v);
    Value(double v);
    Value(const char* v);
    Value(std::string v);
    Value(ValueMap v);
    Value(ValueList v);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }

    bool asBool() const;
    int asInt() const;
    std::int64_t asInt64() const;
    float asFloat() const;
    double asDouble() const;
    std::string asString() const;
    // The held map or list; an empty one for other kinds.
    const ValueMap& asMap() const;
    const ValueList& asList() const;
    ValueMap& mutableMap();   // turns this value into an empty map first unless it is one
    ValueList& mutableList(); // likewise for a list

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

private:
    void clear();
    void copyFrom(const Value& other);

    Type type_ = Type::Null;
    bool bool_ = false;
    std::int64_t int_ = 0;
    float float_ = 0.0f;
    double double_ = 0.0;
    std::string string_;
    std::unique_ptr<ValueMap> map_;
    std::unique_ptr<ValueList> list_;
};

}  // namespace brisk
