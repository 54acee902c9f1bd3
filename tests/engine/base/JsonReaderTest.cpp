#include "engine/base/JsonReader.h"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>

#include <string>
#include <vector>

namespace brisk {
namespace {

std::string nested(std::size_t depth, char open, char close, const std::string& inner) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += open == '{' ? std::string("{\"k\":") : std::string(1, open);
    text += inner;
    text += std::string(depth, close);
    return text;
}

// The document as compact text: == on objects finds members by name and so cannot tell duplicates apart.
std::string written(const rapidjson::Document& document) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

TEST(JsonReader, DocumentsDeeperThanTheLimitAreParseErrorsAndNothingOverflows) {
    struct Case {
        const char* name;
        std::string text;
        bool parses;
    };
    const std::size_t limit = JsonReader::kMaxDepth;
    const std::vector<Case> cases = {
        {"arrays at the limit", nested(limit, '[', ']', "1"), true},
        {"objects at the limit", nested(limit, '{', '}', "1"), true},
        {"arrays one past", nested(limit + 1, '[', ']', "1"), false},
        {"objects one past", nested(limit + 1, '{', '}', "1"), false},
        // The shape of a damaged save: a few hundred bytes that once decoded open 150,000 arrays.
        {"unclosed 150000", std::string(150000, '['), false},
        {"closed 150000", nested(150000, '[', ']', ""), false},
        {"brackets inside strings do not count", "[\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"]",
         true},
    };
    for (const Case& c : cases) {
        rapidjson::Document document;
        std::string reason;
        EXPECT_EQ(JsonReader::parse(document, c.text, &reason), c.parses) << c.name << ": " << reason;
        EXPECT_EQ(document.HasParseError(), !c.parses) << c.name;
        if (!c.parses) {
            EXPECT_FALSE(reason.empty()) << c.name;
        }
    }
}

TEST(JsonReader, ReasonsNameTheOffset) {
    rapidjson::Document document;
    std::string reason;
    EXPECT_FALSE(JsonReader::parse(document, std::string("{\"a\":") + std::string(300, '['), &reason));
    EXPECT_NE(reason.find("deeper than 256 levels at offset 260"), std::string::npos) << reason;
    EXPECT_EQ(document.GetErrorOffset(), 260u);
    EXPECT_FALSE(JsonReader::parse(document, "{\"a\":}", &reason));
    EXPECT_NE(reason.find("at offset 5"), std::string::npos) << reason;
    EXPECT_FALSE(JsonReader::parse(document, nullptr, 0, &reason));
    EXPECT_TRUE(JsonReader::parse(document, R"({"a":[1,{"b":"x"}]})"));
    EXPECT_EQ(document["a"][1]["b"].GetString(), std::string("x"));
}

// One document parsed again and again: each parse reports only its own outcome, and a failed one
// leaves the root of the last good one in place.
TEST(JsonReader, AReusedDocumentReportsOnlyItsLastParse) {
    rapidjson::Document document;
    ASSERT_FALSE(JsonReader::parse(document, "{\"a\":}"));
    ASSERT_TRUE(JsonReader::parse(document, R"({"a":1})"));
    EXPECT_FALSE(document.HasParseError());
    EXPECT_EQ(document["a"].GetInt(), 1);
    EXPECT_FALSE(JsonReader::parse(document, std::string(300, '[')));
    EXPECT_TRUE(document.HasParseError());
    ASSERT_TRUE(document.IsObject());
    EXPECT_EQ(document["a"].GetInt(), 1);
    EXPECT_FALSE(JsonReader::parse(document, "[1] 2"));
    EXPECT_EQ(document["a"].GetInt(), 1);
}

// The in-place read gives what the counted read gives, success or failure, and its document needs
// nothing of the caller's text once the call returns.
TEST(JsonReader, InPlaceReadMatchesTheCountedRead) {
    const std::size_t limit = JsonReader::kMaxDepth;
    const std::vector<std::string> texts = {
        R"({"a":[1,{"b":"x\"y\u00e9"}],"a":2.5,"":"","t":true,"n":null})",
        nested(limit, '{', '}', "\"deep\""),
        nested(limit + 1, '[', ']', "1"),
        std::string(150000, '['),
        "{\"a\":}",
        "[1] 2",
        "",
        "   ",
        std::string("{\"a\":1}\0trailing", 17),
        std::string("{\"a\":\"x\0y\"}", 12),
        "{\"a\":\"\\u0000\"}",
    };
    for (const std::string& text : texts) {
        rapidjson::Document counted, inPlace;
        std::string countedReason, inPlaceReason;
        const bool countedOk = JsonReader::parse(counted, text, &countedReason);
        bool inPlaceOk = false;
        {
            std::string caller = text;  // gone before the document is looked at
            inPlaceOk = JsonReader::parseInPlace(inPlace, caller, &inPlaceReason);
            std::fill(caller.begin(), caller.end(), '#');
        }
        EXPECT_EQ(inPlaceOk, countedOk) << text.substr(0, 40);
        EXPECT_EQ(inPlaceReason, countedReason) << text.substr(0, 40);
        EXPECT_EQ(inPlace.HasParseError(), counted.HasParseError()) << text.substr(0, 40);
        if (countedOk) {
            EXPECT_EQ(written(inPlace), written(counted)) << text.substr(0, 40);
        }
    }
}

}  // namespace
}  // namespace brisk
