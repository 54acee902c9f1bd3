/*
 * Points a static string value at the caller's characters instead of allocating a copy. Each
 * overload has its own static, so one result of each can be in use together.
 */
#include "data/JsonStrObject.h"

#include <cstring>

namespace {

rapidjson::Value& repoint(rapidjson::Value& shared, const char* text) {
    // Null text becomes the empty string, since strlen needs a real pointer.
    const char* characters = text ? text : "";
    shared.SetString(rapidjson::StringRef(characters, static_cast<rapidjson::SizeType>(std::strlen(characters))));
    return shared;
}

}  // namespace

rapidjson::Value& JsonStrObject::getStr(const std::string& text) {
    static rapidjson::Value shared("");
    return repoint(shared, text.c_str());
}

rapidjson::Value& JsonStrObject::getStr(const char* text) {
    static rapidjson::Value shared("");
    return repoint(shared, text);
}
