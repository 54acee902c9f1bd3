#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

namespace testsupport {

// Parses a JSON text the test wrote by hand; a text that does not parse fails the test.
inline rapidjson::Document parseJson(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    EXPECT_FALSE(document.HasParseError()) << "fixture does not parse: " << text;
    return document;
}

inline std::string compactJson(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The written form of a record as compact text.
template <typename Record>
std::string writtenForm(const Record& record) {
    rapidjson::Document document(rapidjson::kObjectType);
    record.writeDataToJson(document, document.GetAllocator());
    return compactJson(document);
}

}  // namespace testsupport
