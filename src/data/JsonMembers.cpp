#include "data/JsonMembers.h"

#include <cstring>
#include <limits>

namespace {

// A number as a point part: integers and doubles alike; anything else reads 0.
float numberPart(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* member = JsonMembers::find(object, key);
    if (member == nullptr || !member->IsNumber()) return 0.0f;
    return JsonMembers::narrow(member->GetDouble());
}

// An integer as a colour channel: its low 8 bits; anything else (a fraction included) reads 0.
std::uint8_t channelPart(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* member = JsonMembers::find(object, key);
    if (member == nullptr) return 0;
    if (member->IsInt64()) return static_cast<std::uint8_t>(static_cast<std::uint64_t>(member->GetInt64()) & 0xFFu);
    if (member->IsUint64()) return static_cast<std::uint8_t>(member->GetUint64() & 0xFFu);
    return 0;
}

}  // namespace

const rapidjson::Value* JsonMembers::find(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject()) return nullptr;
    const std::size_t length = std::strlen(key);
    // Every record reads each of its keys from objects of a dozen members: the length and the first
    // byte settle most comparisons without a call.
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        const rapidjson::Value& name = it->name;
        if (name.GetStringLength() != length) continue;
        const char* text = name.GetString();
        if (length == 0 || (text[0] == key[0] && std::memcmp(text + 1, key + 1, length - 1) == 0)) return &it->value;
    }
    return nullptr;
}

const rapidjson::Value* JsonMembers::findArray(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* member = find(object, key);
    return member != nullptr && member->IsArray() ? member : nullptr;
}

void JsonMembers::readIds(const rapidjson::Value& object, const char* key, std::vector<std::int32_t>& out) {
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
    object.AddMember(rapidjson::StringRef(key), list, allocator);
}

bool JsonMembers::readInt(const rapidjson::Value& object, const char* key, std::int32_t& out) {
    const rapidjson::Value* member = find(object, key);
    if (member == nullptr || !member->IsInt()) return false;
    out = member->GetInt();
    return true;
}

bool JsonMembers::readUnsigned(const rapidjson::Value& object, const char* key, std::uint32_t& out) {
    const rapidjson::Value* member = find(object, key);
    if (member == nullptr) return false;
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

bool JsonMembers::readFlag(const rapidjson::Value& object, const char* key, bool& out) {
    std::int32_t value = 0;
    if (!readInt(object, key, value)) return false;
    out = value != 0;
    return true;
}

bool JsonMembers::readFloat(const rapidjson::Value& object, const char* key, float& out) {
    const rapidjson::Value* member = find(object, key);
    if (member == nullptr || !member->IsDouble()) return false;
    out = narrow(member->GetDouble());
    return true;
}

bool JsonMembers::readPoint(const rapidjson::Value& object, const char* key, brisk::Vec2& out) {
    const rapidjson::Value* member = find(object, key);
    if (member == nullptr || !member->IsObject()) return false;
    out = brisk::Vec2(numberPart(*member, "x"), numberPart(*member, "y"));
    return true;
}

bool JsonMembers::readColor(const rapidjson::Value& object, const char* key, brisk::Rgb8& out) {
    const rapidjson::Value* member = find(object, key);
    if (member == nullptr || !member->IsObject()) return false;
    out = brisk::Rgb8(channelPart(*member, "r"), channelPart(*member, "g"), channelPart(*member, "b"));
    return true;
}

bool JsonMembers::readText(const rapidjson::Value& object, const char* key, std::string& out) {
    const rapidjson::Value* member = find(object, key);
    if (member == nullptr || !member->IsString()) return false;
    const char* text = member->GetString();
    out.assign(text, ::strnlen(text, member->GetStringLength()));
    return true;
}

void JsonMembers::writeInt(rapidjson::Value& object, Allocator& allocator, const char* key, std::int32_t value) {
    object.AddMember(rapidjson::StringRef(key), rapidjson::Value(value), allocator);
}

void JsonMembers::writeUnsigned(rapidjson::Value& object, Allocator& allocator, const char* key, std::uint32_t value) {
    object.AddMember(rapidjson::StringRef(key), rapidjson::Value(value), allocator);
}

void JsonMembers::writeFlag(rapidjson::Value& object, Allocator& allocator, const char* key, bool value) {
    writeInt(object, allocator, key, value ? 1 : 0);
}

void JsonMembers::writeFloat(rapidjson::Value& object, Allocator& allocator, const char* key, float value) {
    object.AddMember(rapidjson::StringRef(key), rapidjson::Value(static_cast<double>(value)), allocator);
}

void JsonMembers::writePoint(rapidjson::Value& object, Allocator& allocator, const char* key, brisk::Vec2 value) {
    rapidjson::Value point(rapidjson::kObjectType);
    writeFloat(point, allocator, "x", value.x);
    writeFloat(point, allocator, "y", value.y);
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
    const auto length = static_cast<rapidjson::SizeType>(value.size());
    object.AddMember(rapidjson::StringRef(key), rapidjson::Value(rapidjson::StringRef(value.data(), length)),
                     allocator);
}

float JsonMembers::narrow(double value) {
    constexpr double kLargest = static_cast<double>(std::numeric_limits<float>::max());
    if (value > kLargest) return std::numeric_limits<float>::max();
    if (value < -kLargest) return -std::numeric_limits<float>::max();
    return static_cast<float>(value);
}
