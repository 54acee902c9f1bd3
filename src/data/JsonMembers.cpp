/*
 * Moves values between JSON objects and typed fields. There are two ways to read: the single-key
 * readers look a member up with find, while readFields walks the object once for many keys. Both
 * end in the same take helpers, so a value is accepted or refused by one rule whichever way is
 * used. The writers produce the JSON types those helpers accept, which lets a written record be
 * read again. No state is kept between calls.
 */
#include "data/JsonMembers.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/base/Assert.h"

namespace {

// A JSON double narrowed to a finite float (see JsonMembers::readFloat).
inline float narrowed(double value) {
    // Converting a double outside the float range is undefined in C++, so the limits are tested
    // while the value is still a double. For example, 1e39 becomes the largest float, about
    // 3.4e38, and -1e39 its negative.
    constexpr double kLargest = static_cast<double>(std::numeric_limits<float>::max());
    if (value > kLargest) return std::numeric_limits<float>::max();
    if (value < -kLargest) return -std::numeric_limits<float>::max();
    return static_cast<float>(value);
}

// An integer as a colour channel: its low 8 bits; anything else (a fraction included) reads 0.
std::uint8_t channelPart(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* member = JsonMembers::find(object, key);
    if (member == nullptr) return 0;
    // Going through the unsigned type keeps the low bits of a negative number: -1 gives 255, and
    // 300 gives 44.
    if (member->IsInt64()) return static_cast<std::uint8_t>(static_cast<std::uint64_t>(member->GetInt64()) & 0xFFu);
    // Reached only by integers too large for a signed 64-bit value.
    if (member->IsUint64()) return static_cast<std::uint8_t>(member->GetUint64() & 0xFFu);
    return 0;
}

}  // namespace

const rapidjson::Value* JsonMembers::find(const rapidjson::Value& object, const char* key) {
    // MemberBegin asserts on a value that is not an object, so this test has to come first.
    if (!object.IsObject()) return nullptr;
    const std::size_t length = std::strlen(key);
    // Every record reads each of its keys from objects of a dozen members: the length and the first
    // byte settle most comparisons without a call.
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        const rapidjson::Value& name = it->name;
        if (name.GetStringLength() != length) continue;
        const char* text = name.GetString();
        // Two empty names match at once; testing length 0 first also keeps length - 1 from
        // wrapping round. For a one-letter key memcmp compares zero bytes and returns 0, so the
        // first byte decides.
        if (length == 0 || (text[0] == key[0] && std::memcmp(text + 1, key + 1, length - 1) == 0)) return &it->value;
    }
    return nullptr;
}

const rapidjson::Value* JsonMembers::findArray(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* member = find(object, key);
    return member != nullptr && member->IsArray() ? member : nullptr;
}

void JsonMembers::readIds(const rapidjson::Value& object, const char* key, std::vector<std::int32_t>& out) {
    // Unlike the other readers, this one drops the old contents even when the key is missing or
    // holds no array.
    out.clear();
    const rapidjson::Value* list = findArray(object, key);
    if (list == nullptr) return;
    for (const rapidjson::Value& element : list->GetArray())
        if (element.IsInt()) out.push_back(element.GetInt());
}

void JsonMembers::writeIds(rapidjson::Value& object, Allocator& allocator, const char* key,
                           const std::vector<std::int32_t>& ids) {
    rapidjson::Value list(rapidjson::kArrayType);
    for (std::int32_t id : ids) list.PushBack(id, allocator);
    // AddMember moves the finished array into the object and leaves the local null; only the key's
    // pointer is kept.
    object.AddMember(rapidjson::StringRef(key), list, allocator);
}

namespace {

// The rules of each kind, on the member found (null when there is none).
bool takeInt(const rapidjson::Value* member, std::int32_t& out) {
    // IsInt is decided by how the number was parsed, so 3.0, a double, is refused although it is
    // whole.
    if (member == nullptr || !member->IsInt()) return false;
    out = member->GetInt();
    return true;
}

bool takeUnsigned(const rapidjson::Value* member, std::uint32_t& out) {
    if (member == nullptr) return false;
    // Values from 0 to 2147483647 are taken here as they are, and negative ones wrap, so -1 is
    // stored as 4294967295. Larger unsigned values fail IsInt and go on to the next test.
    if (member->IsInt()) {
        out = static_cast<std::uint32_t>(member->GetInt());
        return true;
    }
    if (member->IsUint()) {  // what the writer gives for a negative value read: reads back the same
        out = member->GetUint();
        return true;
    }
    return false;
}

bool takeFlag(const rapidjson::Value* member, bool& out) {
    std::int32_t value = 0;
    // Sharing the integer rule means the JSON literals true and false are refused and leave the
    // flag unchanged, while 5 or -1 sets it.
    if (!takeInt(member, value)) return false;
    out = value != 0;
    return true;
}

bool takeFloat(const rapidjson::Value* member, float& out) {
    // A literal 2 is stored as an integer and refused; 2.0 is taken.
    if (member == nullptr || !member->IsDouble()) return false;
    out = narrowed(member->GetDouble());
    return true;
}

// "x" and "y" in one pass over the point's members: the first of each name, any number, else 0.
bool takePoint(const rapidjson::Value* member, brisk::Vec2& out) {
    if (member == nullptr || !member->IsObject()) return false;
    const rapidjson::Value* part[2] = {nullptr, nullptr};
    for (auto it = member->MemberBegin(); it != member->MemberEnd(); ++it) {
        if (it->name.GetStringLength() != 1) continue;
        const char name = it->name.GetString()[0];
        if (name != 'x' && name != 'y') continue;
        // The reference lets the assignment below fill the array itself: 'x' maps to index 0 and
        // 'y' to index 1.
        const rapidjson::Value*& slot = part[name - 'x'];
        // The first member of a name claims the slot whatever its type, so {"x": "a", "x": 4}
        // gives x = 0, not 4.
        if (slot == nullptr) slot = &it->value;
        if (part[0] != nullptr && part[1] != nullptr) break;
    }
    auto number = [](const rapidjson::Value* value) {
        // GetDouble also converts integers, so coordinates may be written as 3 or 3.0, but it
        // asserts on anything that is not a number, hence the IsNumber test.
        return value != nullptr && value->IsNumber() ? narrowed(value->GetDouble()) : 0.0f;
    };
    out = brisk::Vec2(number(part[0]), number(part[1]));
    return true;
}

bool takeColor(const rapidjson::Value* member, brisk::Rgb8& out) {
    if (member == nullptr || !member->IsObject()) return false;
    out = brisk::Rgb8(channelPart(*member, "r"), channelPart(*member, "g"), channelPart(*member, "b"));
    return true;
}

bool takeText(const rapidjson::Value* member, std::string& out) {
    if (member == nullptr || !member->IsString()) return false;
    const char* text = member->GetString();
    // A JSON string may contain an escaped zero character. The stored length bounds the scan, so a
    // five-character text with a zero in third place yields its first two characters.
    out.assign(text, ::strnlen(text, member->GetStringLength()));
    return true;
}

}  // namespace

bool JsonMembers::readInt(const rapidjson::Value& object, const char* key, std::int32_t& out) {
    return takeInt(find(object, key), out);
}

bool JsonMembers::readUnsigned(const rapidjson::Value& object, const char* key, std::uint32_t& out) {
    return takeUnsigned(find(object, key), out);
}

bool JsonMembers::readFlag(const rapidjson::Value& object, const char* key, bool& out) {
    return takeFlag(find(object, key), out);
}

bool JsonMembers::readFloat(const rapidjson::Value& object, const char* key, float& out) {
    return takeFloat(find(object, key), out);
}

bool JsonMembers::readPoint(const rapidjson::Value& object, const char* key, brisk::Vec2& out) {
    return takePoint(find(object, key), out);
}

bool JsonMembers::readColor(const rapidjson::Value& object, const char* key, brisk::Rgb8& out) {
    return takeColor(find(object, key), out);
}

bool JsonMembers::readText(const rapidjson::Value& object, const char* key, std::string& out) {
    return takeText(find(object, key), out);
}

void JsonMembers::readFields(const rapidjson::Value& object, const Field* fields, std::size_t count) {
    // A larger count would overrun `after` and need more bits than the 64 in `unseen`, so nothing
    // is read at all.
    if (!BRISK_ASSERT(count <= kMaxFields, "JsonMembers: %zu fields read at once, at most %zu", count, kMaxFields)) return;
    if (!object.IsObject() || count == 0) return;
    // The fields chained by key length (longer keys share the last chain), so a member is compared
    // only with the keys of its own length, and a member no field names mostly costs one look.
    constexpr std::size_t kChains = 32;
    // Field indexes end at 63, so 0xFF can't be mistaken for one.
    constexpr std::uint8_t kEnd = 0xFF;
    std::uint8_t first[kChains];
    std::uint8_t after[kMaxFields];
    std::memset(first, kEnd, sizeof first);
    // Fields are pushed on the front of their chain from last to first, which leaves each chain in
    // the caller's order. With two keys of length 4, field 1 goes in first, then field 0: first[4]
    // is 0, after[0] is 1 and after[1] is kEnd.
    for (std::size_t i = count; i-- > 0;) {
        const std::size_t chain = std::min(fields[i].length_, kChains - 1);
        after[i] = first[chain];
        first[chain] = static_cast<std::uint8_t>(i);
    }
    // Bit i set while field i has not met its first member.
    std::uint64_t unseen = count == kMaxFields ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
    // The walk stops early once each field has met its member.
    for (auto it = object.MemberBegin(); it != object.MemberEnd() && unseen != 0; ++it) {
        const std::size_t length = it->name.GetStringLength();
        const char* text = it->name.GetString();
        // The last chain mixes lengths of 31 and above, which is why the full length is compared
        // again inside the loop.
        for (std::uint8_t i = first[std::min(length, kChains - 1)]; i != kEnd; i = after[i]) {
            const Field& field = fields[i];
            // First bytes settle nearly every comparison without a call.
            if (field.length_ != length || (length != 0 && (field.key_[0] != text[0] ||
                                                            std::memcmp(field.key_ + 1, text + 1, length - 1) != 0)))
                continue;
            const std::uint64_t bit = std::uint64_t{1} << i;
            if ((unseen & bit) == 0) break;  // a later member of a key already read
            // The bit is cleared before the type is checked, so a first member of the wrong type
            // still uses up its key and a later duplicate can't replace it. This matches what find
            // does for the single-key readers.
            unseen &= ~bit;
            const rapidjson::Value* member = &it->value;
            // Each Field constructor sets the kind together with the address of a target of that
            // type, which is what makes these casts from void* valid. The helpers' results are
            // dropped: a refused member leaves its target as it was.
            switch (field.kind_) {
            case Field::Kind::Int: takeInt(member, *static_cast<std::int32_t*>(field.out_)); break;
            case Field::Kind::Unsigned: takeUnsigned(member, *static_cast<std::uint32_t*>(field.out_)); break;
            case Field::Kind::Flag: takeFlag(member, *static_cast<bool*>(field.out_)); break;
            case Field::Kind::Float: takeFloat(member, *static_cast<float*>(field.out_)); break;
            case Field::Kind::Point: takePoint(member, *static_cast<brisk::Vec2*>(field.out_)); break;
            case Field::Kind::Color: takeColor(member, *static_cast<brisk::Rgb8*>(field.out_)); break;
            case Field::Kind::Text: takeText(member, *static_cast<std::string*>(field.out_)); break;
            case Field::Kind::Member: *static_cast<const rapidjson::Value**>(field.out_) = member; break;
            }
            // Ends the chain walk for this member, so if two fields had the same key the second
            // would never be filled.
            break;
        }
    }
}

void JsonMembers::writeInt(rapidjson::Value& object, Allocator& allocator, const char* key, std::int32_t value) {
    object.AddMember(rapidjson::StringRef(key), rapidjson::Value(value), allocator);
}

void JsonMembers::writeUnsigned(rapidjson::Value& object, Allocator& allocator, const char* key, std::uint32_t value) {
    object.AddMember(rapidjson::StringRef(key), rapidjson::Value(value), allocator);
}

void JsonMembers::writeFlag(rapidjson::Value& object, Allocator& allocator, const char* key, bool value) {
    // Written as an integer because takeFlag refuses JSON booleans.
    writeInt(object, allocator, key, value ? 1 : 0);
}

void JsonMembers::writeFloat(rapidjson::Value& object, Allocator& allocator, const char* key, float value) {
    // The value has to be stored as a double, since takeFloat refuses integers even for whole
    // numbers.
    object.AddMember(rapidjson::StringRef(key), rapidjson::Value(static_cast<double>(value)), allocator);
}

void JsonMembers::writePoint(rapidjson::Value& object, Allocator& allocator, const char* key, brisk::Vec2 value) {
    rapidjson::Value point(rapidjson::kObjectType);
    writeFloat(point, allocator, "x", value.x);
    writeFloat(point, allocator, "y", value.y);
    // The nested object must be complete by now, because AddMember moves it and leaves the local
    // null.
    object.AddMember(rapidjson::StringRef(key), point, allocator);
}

void JsonMembers::writeColor(rapidjson::Value& object, Allocator& allocator, const char* key, brisk::Rgb8 value) {
    rapidjson::Value color(rapidjson::kObjectType);
    writeInt(color, allocator, "r", value.r);
    writeInt(color, allocator, "g", value.g);
    writeInt(color, allocator, "b", value.b);
    object.AddMember(rapidjson::StringRef(key), color, allocator);
}

void JsonMembers::writeTextRef(rapidjson::Value& object, Allocator& allocator, const char* key,
                               const std::string& value) {
    // The length is passed explicitly, so zero characters inside the text are written too, though
    // takeText stops at the first one when reading back.
    const auto length = static_cast<rapidjson::SizeType>(value.size());
    object.AddMember(rapidjson::StringRef(key), rapidjson::Value(rapidjson::StringRef(value.data(), length)),
                     allocator);
}

// Gives callers that read doubles themselves the same clamping as readFloat.
float JsonMembers::narrow(double value) { return narrowed(value); }
