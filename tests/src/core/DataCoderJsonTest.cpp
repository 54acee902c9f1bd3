/*
 * Checks how DataCoder turns stored or given text into rapidjson documents, and documents into
 * ValueMap trees. Maps are saved under a key or to a path and read back through the JSON readers,
 * while other cases feed in literal text or hand-written bytes. A recurring point is what a
 * failure leaves behind: a source that cannot be found keeps the caller's document, whereas text
 * that was read but does not parse leaves a parse error in it.
 */
#include "core/DataCoder.h"

#include <gtest/gtest.h>

#include <string>

#include "CoderTestFolder.h"

namespace {

using coretest::writeRaw;

// Adds nothing to the base fixture, which supplies coder and folder.
class DataCoderJson : public coretest::CoderTest {};

TEST_F(DataCoderJson, ValueMapUnderAKeyReadsBackAsADocument) {
    brisk::ValueMap nested;
    // Quotes and a backslash must be escaped on writing, or the stored text would not parse again.
    nested["inner"] = brisk::Value("deep \"quoted\" \\ text");
    brisk::ValueMap map;
    map["name"] = brisk::Value("ads");
    map["count"] = brisk::Value(12);
    map["child"] = brisk::Value(nested);
    coder->saveValueMap("config", map);
    rapidjson::Document document;
    ASSERT_EQ(coder->loadJsonDoc("config", document), 0);
    ASSERT_TRUE(document.IsObject());
    EXPECT_STREQ(document["name"].GetString(), "ads");
    // Numbers in a ValueMap are written as JSON strings, so 12 comes back as "12" and has to be
    // read with GetString, not GetInt. Nested maps stay objects.
    EXPECT_STREQ(document["count"].GetString(), "12");
    ASSERT_TRUE(document["child"].IsObject());
    EXPECT_STREQ(document["child"]["inner"].GetString(), "deep \"quoted\" \\ text");

    rapidjson::Document untouched;
    // A new document is null; making it an array first lets the check below see whether the failed
    // load touched it.
    untouched.SetArray();
    EXPECT_EQ(coder->loadJsonDoc("absent", untouched), 1);
    EXPECT_TRUE(untouched.IsArray());
}

TEST_F(DataCoderJson, StoredTextThatIsNotJsonIsAFailure) {
    // Registers the key first, so the load gets past the index and reaches the broken text written
    // straight into the key's file.
    coder->saveKey("broken");
    ASSERT_TRUE(coder->writeStringToEncodeFile(keyFile("broken"), "{\"cut\":", false));
    rapidjson::Document document;
    // Unparsable text shares its answer with a missing key file. The document's parse error is
    // what tells a caller that text was there.
    EXPECT_EQ(coder->loadJsonDoc("broken", document), DataCoder::kKeyFileMissing);
    EXPECT_TRUE(document.HasParseError());
}

TEST_F(DataCoderJson, DocumentReaders) {
    writeRaw(folder + "plain.json", {'{', '"', 'a', '"', ':', '1', '}'});
    rapidjson::Document document;
    EXPECT_TRUE(coder->readJsonDocFromEncodeFile(folder + "plain.json", document, false, false, false));
    EXPECT_EQ(document["a"].GetInt(), 1);

    // Whitespace alone holds no JSON value, so it counts as a parse error and not as an empty
    // document.
    writeRaw(folder + "blank.json", {' ', '\n', '\t'});
    EXPECT_FALSE(coder->readJsonDocFromEncodeFile(folder + "blank.json", document, false, false, false));
    EXPECT_TRUE(document.HasParseError());

    rapidjson::Document untouched;
    untouched.SetObject();
    untouched.AddMember("kept", 1, untouched.GetAllocator());
    EXPECT_FALSE(coder->readJsonDocFromEncodeFile(folder + "missing.json", untouched, false, false, false));
    EXPECT_FALSE(coder->readJsonDocFromEncodeFile(folder + "missing.json", untouched, false, true, true));
    EXPECT_TRUE(untouched.HasMember("kept"));

    // The writer's last flag and the reader's second flag must agree: true with true here, false
    // with false for plain2.json below.
    ASSERT_TRUE(coder->writeValueMapToEncodeFile(folder + "enc.json", {{"k", brisk::Value("v")}}, false, true));
    EXPECT_TRUE(coder->readJsonDocFromEncodeFile(folder + "enc.json", document, false, true, false));
    EXPECT_STREQ(document["k"].GetString(), "v");
    ASSERT_TRUE(coder->writeValueMapToEncodeFile(folder + "plain2.json", {{"k", brisk::Value(3)}}, false, false));
    EXPECT_TRUE(coder->readJsonDocFromEncodeFile(folder + "plain2.json", document, false, false, false));
    EXPECT_STREQ(document["k"].GetString(), "3");

    EXPECT_TRUE(coder->getJsonDocFromString("[1,2]", document));
    // The whole text must be one JSON value; anything but whitespace after it makes the parse
    // fail.
    EXPECT_FALSE(coder->getJsonDocFromString("{} trailing", document));
    EXPECT_FALSE(coder->getJsonDocFromString(nullptr, document));
}

TEST_F(DataCoderJson, MemberChainFromText) {
    rapidjson::Document document;
    const rapidjson::Value* result = nullptr;
    const char* text = R"({"data":{"unit":{"id":"u1"}},"n":5})";
    // The names form a path that ends with nullptr; without that end mark the call would read past
    // its arguments. The result points into the document, so use it before the document is parsed
    // again.
    EXPECT_TRUE(coder->getJsonMapFromStringByKey(text, &document, &result, "data", "unit", "id", nullptr));
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result->GetString(), "u1");
    EXPECT_FALSE(coder->getJsonMapFromStringByKey(text, &document, &result, "data", "nope", nullptr));
    // The pointer still held the value of "u1", so null here shows that a failed lookup resets it.
    EXPECT_EQ(result, nullptr);
    // The value of "n" is the number 5, which has no members, so a further step fails cleanly
    // instead of asking a number for a member.
    EXPECT_FALSE(coder->getJsonMapFromStringByKey(text, &document, &result, "n", "x", nullptr));
    EXPECT_EQ(result, nullptr);
    // A path without a single name is a failure; it does not yield the root.
    EXPECT_FALSE(coder->getJsonMapFromStringByKey(text, &document, &result, nullptr));
    EXPECT_FALSE(coder->getJsonMapFromStringByKey("{bad", &document, &result, "data", nullptr));
    // Names compare by length and bytes: a name with a zero byte inside never matches a shorter one.
    EXPECT_FALSE(coder->getJsonMapFromStringByKey(R"({"da\u0000ta":1})", &document, &result, "da", nullptr));
}

TEST_F(DataCoderJson, JsonObjectToValueMap) {
    rapidjson::Document document;
    // One object with each JSON kind, including "s" twice. The value 5000000000 is above the
    // 32-bit limit of 2147483647, so it needs the 64-bit form.
    document.Parse(R"({"s":"text","i":-7,"o":{"x":{"y":"z"}},"s":"second","f":2.5,"b":true,"big":5000000000,
                      "n":null,"a":[1,"two",{"k":"v"}]})");
    ASSERT_FALSE(document.HasParseError());
    brisk::ValueMap map;
    ASSERT_TRUE(coder->convertJsonMapToValueMap(document, map));
    EXPECT_EQ(map.at("s").asString(), "text") << "a repeated name keeps its first value";
    // Unlike the files written from a ValueMap, this direction keeps types: whole numbers, doubles
    // and booleans do not become text.
    EXPECT_EQ(map.at("i").type(), brisk::Value::Type::Int);
    EXPECT_EQ(map.at("i").asInt(), -7);
    EXPECT_EQ(map.at("o").asMap().at("x").asMap().at("y").asString(), "z");
    EXPECT_EQ(map.at("f").type(), brisk::Value::Type::Double);
    EXPECT_EQ(map.at("f").asDouble(), 2.5);
    EXPECT_EQ(map.at("b").type(), brisk::Value::Type::Bool);
    EXPECT_EQ(map.at("big").asInt64(), 5000000000LL);
    EXPECT_TRUE(map.at("n").isNull());
    ASSERT_EQ(map.at("a").asList().size(), 3u);
    EXPECT_EQ(map.at("a").asList()[2].asMap().at("k").asString(), "v");

    // An array at the root cannot become a map. The conversion must report that before it clears
    // the target, so "old" survives.
    brisk::ValueMap kept = {{"old", brisk::Value(1)}};
    document.Parse("[1,2]");
    EXPECT_FALSE(coder->convertJsonMapToValueMap(document, kept));
    EXPECT_EQ(kept.count("old"), 1u);
}

}  // namespace
