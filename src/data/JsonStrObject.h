#pragma once

#include <rapidjson/document.h>

#include <string>

// Lends a text to a JSON document as a constant string value without copying it. Each overload keeps one
// shared value, re-pointed by every call (the previous answer of that overload is overwritten) and left
// null when it is moved into a document. The text must outlive every use of the value. GL thread only.
class JsonStrObject {
public:
    JsonStrObject() = delete;
    // The characters up to the first zero byte.
    static rapidjson::Value& getStr(const std::string& text);
    static rapidjson::Value& getStr(const char* text);
};
