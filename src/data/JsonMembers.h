#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vec2.h"

// The one set of rules by which the game's tables and level records take members from JSON objects and
// write them back. A member is taken only when it has the JSON type its field expects; anything else
// (a missing key, another type, an object that is not an object at all) leaves the field as it was.
// A key names the first member of that exact name; later members of the same name are never seen.
// Every reader accepts any JSON value as `object` and never trips a RapidJSON assertion.
class JsonMembers {
public:
    using Allocator = rapidjson::Document::AllocatorType;

    // One field of a record read by readFields: its key and where its value goes, read by the rule of
    // the target's type (std::int32_t integer, std::uint32_t unsigned, bool flag, float, Vec2 point,
    // Rgb8 colour, std::string text; a `const rapidjson::Value*` takes the member of any type, for lists
    // the record reads itself). Keys are literals.
    class Field {
    public:
        template <std::size_t N> Field(const char (&key)[N], std::int32_t& out) : Field(key, N - 1, Kind::Int, &out) {}
        template <std::size_t N> Field(const char (&key)[N], std::uint32_t& out) : Field(key, N - 1, Kind::Unsigned, &out) {}
        template <std::size_t N> Field(const char (&key)[N], bool& out) : Field(key, N - 1, Kind::Flag, &out) {}
        template <std::size_t N> Field(const char (&key)[N], float& out) : Field(key, N - 1, Kind::Float, &out) {}
        template <std::size_t N> Field(const char (&key)[N], brisk::Vec2& out) : Field(key, N - 1, Kind::Point, &out) {}
        template <std::size_t N> Field(const char (&key)[N], brisk::Rgb8& out) : Field(key, N - 1, Kind::Color, &out) {}
        template <std::size_t N> Field(const char (&key)[N], std::string& out) : Field(key, N - 1, Kind::Text, &out) {}
        template <std::size_t N> Field(const char (&key)[N], const rapidjson::Value*& out) : Field(key, N - 1, Kind::Member, &out) {}

    private:
        friend class JsonMembers;
        enum class Kind : std::uint8_t { Int, Unsigned, Flag, Float, Point, Color, Text, Member };
        Field(const char* key, std::size_t length, Kind kind, void* out) : key_(key), length_(length), kind_(kind), out_(out) {}

        const char* key_;
        std::size_t length_;
        Kind kind_;
        void* out_;
    };
    // At most this many fields per call.
    static constexpr std::size_t kMaxFields = 64;

    // Reads every field in one pass over the members of `object`, each by the same rule as its read*
    // function: the first member of a field's key is the one taken (or refused for its type), later ones
    // are never seen. A member is compared only with the keys of its length. Keys must be distinct.
    static void readFields(const rapidjson::Value& object, const Field* fields, std::size_t count);
    static void readFields(const rapidjson::Value& object, std::initializer_list<Field> fields) {
        readFields(object, fields.begin(), fields.size());
    }

    // The first member named `key`, or null when `object` is no object or has no such member.
    static const rapidjson::Value* find(const rapidjson::Value& object, const char* key);
    // The same member when it is an array, else null.
    static const rapidjson::Value* findArray(const rapidjson::Value& object, const char* key);

    // Integer: an integer literal that fits a signed 32-bit integer.
    static bool readInt(const rapidjson::Value& object, const char* key, std::int32_t& out);
    // The same integer, stored as its unsigned 32-bit pattern (-1 becomes 4294967295). The unsigned form
    // that writeUnsigned gives (up to 4294967295) is taken too, so a written record reads back equal.
    static bool readUnsigned(const rapidjson::Value& object, const char* key, std::uint32_t& out);
    // Flag: the integer rule; set when the integer is not 0.
    static bool readFlag(const rapidjson::Value& object, const char* key, bool& out);
    // Float: a number literal written with a fraction or an exponent, narrowed to 32 bits. Values beyond
    // the float range become the largest float of that sign, so every stored float writes back as JSON.
    static bool readFloat(const rapidjson::Value& object, const char* key, float& out);
    // Point: an object; "x" and "y" are each any JSON number, and 0 when missing or of another type.
    static bool readPoint(const rapidjson::Value& object, const char* key, brisk::Vec2& out);
    // Colour: an object; "r", "g" and "b" are each the low 8 bits of an integer, and 0 otherwise.
    static bool readColor(const rapidjson::Value& object, const char* key, brisk::Rgb8& out);
    // Text: a string, up to its first NUL character.
    static bool readText(const rapidjson::Value& object, const char* key, std::string& out);
    // Id list: the integer elements of an array, in order (others skipped); empty when there is none.
    static void readIds(const rapidjson::Value& object, const char* key, std::vector<std::int32_t>& out);

    // Writers append one member under `key`, which must outlive the document (callers pass literals).
    // They never look for an existing member of that name.
    static void writeInt(rapidjson::Value& object, Allocator& allocator, const char* key, std::int32_t value);
    static void writeUnsigned(rapidjson::Value& object, Allocator& allocator, const char* key, std::uint32_t value);
    // 1 or 0, never the JSON literals true and false.
    static void writeFlag(rapidjson::Value& object, Allocator& allocator, const char* key, bool value);
    // The float widened to a double.
    static void writeFloat(rapidjson::Value& object, Allocator& allocator, const char* key, float value);
    // {"x": double, "y": double}.
    static void writePoint(rapidjson::Value& object, Allocator& allocator, const char* key, brisk::Vec2 value);
    // {"r": int, "g": int, "b": int}.
    static void writeColor(rapidjson::Value& object, Allocator& allocator, const char* key, brisk::Rgb8 value);
    // The text is referred to, not copied: it must outlive the document and stay unchanged until the
    // document has been turned into text.
    static void writeTextRef(rapidjson::Value& object, Allocator& allocator, const char* key, const std::string& value);
    // An array of the integers.
    static void writeIds(rapidjson::Value& object, Allocator& allocator, const char* key,
                         const std::vector<std::int32_t>& ids);

    // A JSON double narrowed to a finite float (see readFloat).
    static float narrow(double value);
};
