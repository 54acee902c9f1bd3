#pragma once

#include <rapidjson/document.h>

#include <cstdint>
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
