/*
 * Implements a variant whose type tag says which of several side-by-side fields counts, with maps
 * and lists held on the heap. The readers convert between scalar types and give zero, false or an
 * empty result where no conversion exists. The mutable accessors instead turn the value itself
 * into the container asked for. Copies are deep, while a move takes the containers and leaves the
 * source Null.
 */
#include "engine/base/Value.h"

#include <limits>

#include <cmath>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/NumberCast.h"

namespace brisk {

namespace {
// The shared empty containers let asMap and asList return a reference when nothing is held; they
// are never destroyed, so such a reference stays valid during exit.
const ValueMap& emptyMap() {
    static const ValueMap* m = new ValueMap();
    return *m;
}
const ValueList& emptyList() {
    static const ValueList* l = new ValueList();
    return *l;
}

// The g format counts significant digits and drops trailing zeros: with 7 digits, 0.5 gives "0.5"
// and 1e20 gives "1e+20".
std::string formatReal(double v, int digits) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.*g", digits, v);
    return buffer;
}
}  // namespace

Value::Value(bool v) : type_(Type::Bool), bool_(v) {}
Value::Value(int v) : type_(Type::Int), int_(v) {}
Value::Value(std::int64_t v) : type_(Type::Int), int_(v) {}
Value::Value(float v) : type_(Type::Float), float_(v) {}
Value::Value(double v) : type_(Type::Double), double_(v) {}
Value::Value(const char* v) : type_(Type::String), string_(v ? v : "") {}
Value::Value(std::string v) : type_(Type::String), string_(std::move(v)) {}
Value::Value(ValueMap v) : type_(Type::Map), map_(std::make_unique<ValueMap>(std::move(v))) {}
Value::Value(ValueList v) : type_(Type::List), list_(std::make_unique<ValueList>(std::move(v))) {}

Value::Value(const Value& other) { copyFrom(other); }

Value::Value(Value&& other) noexcept
    : type_(other.type_), bool_(other.bool_), int_(other.int_), float_(other.float_), double_(other.double_), string_(std::move(other.string_)), map_(std::move(other.map_)),
      list_(std::move(other.list_)) {
    // The containers have been moved out, so the tag must change too: a source still marked Map
    // would make mutableMap dereference a null pointer.
    other.type_ = Type::Null;
}

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // Copying first leaves this value intact if an allocation throws, and lets `other` be an
        // element of this value's own map or list.
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        type_ = other.type_;
        bool_ = other.bool_;
        int_ = other.int_;
        float_ = other.float_;
        double_ = other.double_;
        string_ = std::move(other.string_);
        map_ = std::move(other.map_);
        list_ = std::move(other.list_);
        other.type_ = Type::Null;
    }
    return *this;
}

Value::~Value() = default;

void Value::clear() {
    // The bool, float and double fields keep their old contents, which nothing reads while the tag
    // is Null.
    type_ = Type::Null;
    int_ = 0;
    string_.clear();
    map_.reset();
    list_.reset();
}

// Does not reset a container already held here, so it is only for a value under construction.
void Value::copyFrom(const Value& other) {
    type_ = other.type_;
    bool_ = other.bool_;
    int_ = other.int_;
    float_ = other.float_;
    double_ = other.double_;
    string_ = other.string_;
    if (other.map_) map_ = std::make_unique<ValueMap>(*other.map_);
    if (other.list_) list_ = std::make_unique<ValueList>(*other.list_);
}

bool Value::asBool() const {
    switch (type_) {
        case Type::Bool: return bool_;
        case Type::Int: return int_ != 0;
        case Type::Float: return float_ != 0.0f;
        case Type::Double: return double_ != 0.0;
        // Only these three strings are false; "0.0" and "no" count as true.
        case Type::String: return !(string_.empty() || string_ == "0" || string_ == "false");
        default: return false;
    }
}


int Value::asInt() const {
    const std::int64_t v = asInt64();
    // Saturates rather than wraps: 3000000000 gives 2147483647.
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

std::int64_t Value::asInt64() const {
    switch (type_) {
        case Type::Bool: return bool_ ? 1 : 0;
        case Type::Int: return int_;
        // A fraction is cut toward zero (-2.7 gives -2), a NaN gives 0 and values out of range
        // stop at the limits.
        case Type::Float: return clampedInteger<std::int64_t>(float_);
        case Type::Double: return clampedInteger<std::int64_t>(double_);
        // Reads the leading number and ignores the rest: "12abc" gives 12, "abc" gives 0.
        case Type::String: return std::strtoll(string_.c_str(), nullptr, 10);
        default: return 0;
    }
}

float Value::asFloat() const {
    const double v = asDouble();
    // Converting a double beyond the float range is undefined, so it is held at the largest finite
    // float, infinities included. A NaN fails both comparisons and passes through.
    if (v > std::numeric_limits<float>::max()) return std::numeric_limits<float>::max();
    if (v < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::max();
    return static_cast<float>(v);
}

double Value::asDouble() const {
    switch (type_) {
        case Type::Bool: return bool_ ? 1.0 : 0.0;
        case Type::Int: return static_cast<double>(int_);
        case Type::Float: return float_;
        case Type::Double: return double_;
        case Type::String: return std::strtod(string_.c_str(), nullptr);
        default: return 0.0;
    }
}

std::string Value::asString() const {
    switch (type_) {
        case Type::Bool: return bool_ ? "true" : "false";
        case Type::Int: return std::to_string(int_);
        // Seven digits hide the float's binary rounding, so 0.1f reads "0.1" and not
        // "0.10000000149".
        case Type::Float: return formatReal(float_, 7);
        case Type::Double: return formatReal(double_, 15);
        case Type::String: return string_;
        default: return std::string();
    }
}

const ValueMap& Value::asMap() const { return map_ ? *map_ : emptyMap(); }
const ValueList& Value::asList() const { return list_ ? *list_ : emptyList(); }

ValueMap& Value::mutableMap() {
    // A change of type discards the old content, even a string or list; an existing map is
    // returned as it stands.
    if (type_ != Type::Map) {
        clear();
        type_ = Type::Map;
        map_ = std::make_unique<ValueMap>();
    }
    return *map_;
}

ValueList& Value::mutableList() {
    if (type_ != Type::List) {
        clear();
        type_ = Type::List;
        list_ = std::make_unique<ValueList>();
    }
    return *list_;
}

bool Value::operator==(const Value& other) const {
    // No conversion takes place here: Int 1 and Double 1.0 are unequal, although asInt gives 1 for
    // both.
    if (type_ != other.type_) return false;
    switch (type_) {
        case Type::Null: return true;
        case Type::Bool: return bool_ == other.bool_;
        case Type::Int: return int_ == other.int_;
        case Type::Float: return float_ == other.float_;
        case Type::Double: return double_ == other.double_;
        case Type::String: return string_ == other.string_;
        case Type::Map: return asMap() == other.asMap();
        case Type::List: return asList() == other.asList();
    }
    return false;
}

}  // namespace brisk
