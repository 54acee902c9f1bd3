/*
 * Checks one view type over two kinds of data: parsed JSON, which can only be read, and engine
 * value maps, which can also be written. Reads are lenient: a missing member gives 0 or an empty
 * text and shows its absence only through hasError(). Walks report how many members they visited,
 * and writes return a view of the stored value or one with an error.
 */
#include "ads/NimbelValueMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

rapidjson::Document parse(const char* text) {
    rapidjson::Document document;
    document.Parse(text);
    return document;
}

TEST(NimbelValueMap, ReadsNumbersFlagsAndTextsFromJson) {
    const rapidjson::Document doc =
        parse(R"({"a":"12","b":7,"neg":" -3x","none":"x","zero":"0","two":2,"text":"hi","big":"9999999999","f":"2.5"})");
    const NimbelValueMap view(doc);
    EXPECT_EQ(view["a"].asInt(), 12);
    EXPECT_EQ(view["b"].asInt(), 7);
    EXPECT_EQ(view["c"].asInt(), 0) << "a missing member reads 0";
    EXPECT_EQ(view["neg"].asInt(), -3) << "white space and sign, then digits up to the first other character";
    EXPECT_EQ(view["none"].asInt(), 0);
    EXPECT_FALSE(view["zero"].asBool());
    EXPECT_TRUE(view["two"].asBool());
    EXPECT_EQ(view["text"].asString(), "hi");
    EXPECT_EQ(view["c"].asString(), "");
    EXPECT_EQ(view["big"].asLongLong(), 9999999999LL);
    EXPECT_FLOAT_EQ(view["f"].asFloat(), 2.5f);
    EXPECT_TRUE(view["c"].hasError());
    EXPECT_FALSE(view["a"].hasError());
}

TEST(NimbelValueMap, WalksObjectsInDocumentOrderAndRefusesOtherKinds) {
    const rapidjson::Document doc = parse(R"({"z":1,"a":2,"m":3})");
    std::vector<std::string> keys;
    EXPECT_EQ(NimbelValueMap(doc).forEach([&](const std::string& key, const NimbelValueMap&) { keys.push_back(key); }), 3);
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m"}));

    int calls = 0;
    EXPECT_EQ(NimbelValueMap(doc).forEachWithBreak([&](const std::string&, const NimbelValueMap&) {
        // Returning false ends the walk at the first of the three members.
        ++calls;
        return false;
    }), 1) << "the member that stops the walk is counted";
    EXPECT_EQ(calls, 1);

    const rapidjson::Document array = parse("[1,2]");
    // An array gives -1, as does a view of nothing, while an empty object gives 0, so callers can
    // tell a wrong kind from no members.
    EXPECT_EQ(NimbelValueMap(array).forEach([&](const std::string&, const NimbelValueMap&) { ++calls; }), -1);
    const rapidjson::Document empty = parse("{}");
    EXPECT_EQ(NimbelValueMap(empty).forEach([&](const std::string&, const NimbelValueMap&) { ++calls; }), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(NimbelValueMap().forEach([&](const std::string&, const NimbelValueMap&) { ++calls; }), -1);
}

TEST(NimbelValueMap, FindsKeysByWholeName) {
    const rapidjson::Document doc = parse(R"({"abc":1,"ab":2})");
    NimbelValueMap out;
    // The longer key comes first in the document, so a match by prefix would wrongly answer 1.
    EXPECT_EQ(NimbelValueMap(doc).findKeyToMap("ab", &out).asInt(), 2) << "ab does not match abc";
    const rapidjson::Document onlyLonger = parse(R"({"abc":1})");
    EXPECT_TRUE(NimbelValueMap(onlyLonger).findKeyToMap("ab", &out).hasError());
}

TEST(NimbelValueMap, WritesOnlyIntoEngineMaps) {
    rapidjson::Document doc = parse(R"({"a":1})");
    NimbelValueMap json(doc);
    // The view is backed by JSON, so the write is refused and the document stays as it was.
    EXPECT_TRUE(json.put("b", brisk::Value(2)).hasError());
    EXPECT_FALSE(doc.HasMember("b"));

    brisk::Value engine{brisk::ValueMap()};
    NimbelValueMap map(engine);
    EXPECT_EQ(map.put("n", brisk::Value(5)).asInt(), 5);
    // n already holds 5, so insert-only is refused; on the next line m does not exist, so
    // replace-only is refused. Neither changes the map.
    EXPECT_TRUE(map.emplaceKeyValueForValueMap("n", brisk::Value(6), NimbelValueMap::kInsertOnly).hasError());
    EXPECT_TRUE(map.emplaceKeyValueForValueMap("m", brisk::Value(6), NimbelValueMap::kReplaceOnly).hasError());
    EXPECT_EQ(map.emplaceKeyValueForValueMap("n", brisk::Value(7), NimbelValueMap::kReplaceOnly).asInt(), 7);
    NimbelValueMap child = map.putMap("child");
    EXPECT_TRUE(child.isMap());
    // Only n and child count, since the refused m left no entry.
    EXPECT_EQ(map.getMemberCount(), 2);

    // A JSON object copied in member by member: objects become maps, integers and texts stay.
    const rapidjson::Document source = parse(R"({"x":{"y":"t"},"i":3})");
    EXPECT_TRUE(child.copyMapFromDataMapWhenThisIsValueMap(NimbelValueMap(source)));
    // The copy went into child but is read through map, so putMap returns a view of the stored
    // entry and not a detached map.
    EXPECT_EQ(map["child"]["x"]["y"].asString(), "t");
    EXPECT_EQ(map["child"]["i"].asInt(), 3);
    // The target must be an engine map; a JSON view can serve only as the source.
    EXPECT_FALSE(json.copyMapFromDataMapWhenThisIsValueMap(NimbelValueMap(source)));
}

}  // namespace
