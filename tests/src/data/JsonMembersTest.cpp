/*
 * Pins the rules by which JSON members become C++ values, and the form in which they are written
 * back. A reader leaves its target alone when the key is missing or the value is of the wrong
 * kind, so the tests begin with recognisable starting values. Single-key readers are checked
 * first, then readFields, which fills many targets in one pass and must agree with them. The
 * writers come last, with forms that the matching readers accept.
 */
#include "data/JsonMembers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/src/support/JsonText.h"

using testsupport::compactJson;
using testsupport::parseJson;

namespace {

// Appears in no input below, so finding it afterwards proves that the target was not written.
constexpr std::int32_t kUnset = 77;

struct IntCase {
    const char* member;  // the JSON value of member "k", or nullptr for no member
    bool taken;
    std::int32_t value;
};

TEST(JsonMembersTest, IntegerKeyTakesOnlyIntegerLiteralsThatFit32Bits) {
    // RapidJSON parses 7.0 and 7e0 as doubles, so they are refused although their value is whole.
    // The pairs around 2147483647 and -2147483648 show the last number taken and the first one
    // refused.
    const std::vector<IntCase> cases = {
        {"7", true, 7},        {"-2", true, -2},          {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN}, {"2147483648", false, kUnset}, {"-2147483649", false, kUnset},
        {"7.0", false, kUnset}, {"7e0", false, kUnset},   {"\"7\"", false, kUnset},
        {"true", false, kUnset}, {"null", false, kUnset}, {"{}", false, kUnset},
        {"[7]", false, kUnset}, {nullptr, false, kUnset},
    };
    for (const IntCase& c : cases) {
        // A null member builds a document that has another key, which tests absence rather than an
        // empty object.
        const std::string text = c.member ? std::string("{\"k\":") + c.member + "}" : "{\"other\":1}";
        rapidjson::Document doc = parseJson(text);
        std::int32_t value = kUnset;
        EXPECT_EQ(JsonMembers::readInt(doc, "k", value), c.taken) << text;
        EXPECT_EQ(value, c.value) << text;
    }
}

TEST(JsonMembersTest, FlagKeyIsTheIntegerRuleSetWhenNotZero) {
    const std::vector<std::pair<const char*, int>> cases = {
        // -1: kept the starting value
        {"1", 1}, {"-3", 1}, {"0", 0}, {"true", -1}, {"false", -1}, {"1.0", -1}, {"\"1\"", -1}};
    // Both starting values are needed: from false alone, a flag that was kept could not be told
    // from one that was set to false.
    for (bool start : {false, true}) {
        for (const auto& c : cases) {
            rapidjson::Document doc = parseJson(std::string("{\"k\":") + c.first + "}");
            bool flag = start;
            JsonMembers::readFlag(doc, "k", flag);
            // For example "-3" expects true from either start, while the JSON literal true has -1
            // and expects the start value back.
            EXPECT_EQ(flag, c.second == -1 ? start : c.second == 1) << c.first << " from " << start;
        }
    }
}

TEST(JsonMembersTest, FloatKeyTakesOnlyLiteralsWithFractionOrExponent) {
    // The literal 2 is an integer to the parser, so 9 stays, whereas 2e0 is taken as 2. Values
    // that are too large stop at the largest float, because infinity has no JSON form.
    const std::vector<std::pair<const char*, float>> cases = {
        {"2.5", 2.5f}, {"2e0", 2.0f}, {"-0.125", -0.125f}, {"2", 9.0f}, {"\"2.5\"", 9.0f}, {"null", 9.0f},
        // beyond the float range: the largest float of that sign, so it still writes as JSON
        {"1e300", 3.40282347e38f}, {"-1e300", -3.40282347e38f}};
    for (const auto& c : cases) {
        rapidjson::Document doc = parseJson(std::string("{\"k\":") + c.first + "}");
        float value = 9.0f;
        JsonMembers::readFloat(doc, "k", value);
        EXPECT_FLOAT_EQ(value, c.second) << c.first;
    }
}

TEST(JsonMembersTest, PointReplacesBothPartsWhenPresentAndKeepsThemOtherwise) {
    // An object replaces both parts, and a part that is missing or not a number becomes 0: {"y":4}
    // gives (0, 4), not (8, 4). Whole numbers are fine here, unlike in readFloat. A value that is
    // no object keeps (8, 9).
    const std::vector<std::pair<const char*, brisk::Vec2>> cases = {
        {"{\"x\":1,\"y\":2.5}", {1.0f, 2.5f}}, {"{\"y\":4}", {0.0f, 4.0f}}, {"{\"x\":5}", {5.0f, 0.0f}},
        {"{}", {0.0f, 0.0f}}, {"{\"x\":null,\"y\":\"3\"}", {0.0f, 0.0f}},
        {"[1,2]", {8.0f, 9.0f}}, {"3", {8.0f, 9.0f}}};
    for (const auto& c : cases) {
        rapidjson::Document doc = parseJson(std::string("{\"k\":") + c.first + "}");
        brisk::Vec2 value(8.0f, 9.0f);
        JsonMembers::readPoint(doc, "k", value);
        EXPECT_EQ(value, c.second) << c.first;
    }
}

TEST(JsonMembersTest, ColourChannelsAreLowEightBitsOfIntegers) {
    // 300 is 256 + 44 and gives 44, -1 has all bits set and gives 255, and 4294967297 is 2^32 + 1
    // and gives 1. Channels that are missing or no integers become 0, but an array leaves the
    // whole colour as it was.
    const std::vector<std::pair<const char*, brisk::Rgb8>> cases = {
        {"{\"r\":255,\"g\":128}", {255, 128, 0}}, {"{\"r\":256}", {0, 0, 0}},
        {"{\"r\":300,\"g\":-1}", {44, 255, 0}}, {"{\"r\":1.5,\"g\":null,\"b\":\"7\"}", {0, 0, 0}},
        {"{\"r\":4294967297}", {1, 0, 0}}, {"[1,2,3]", {9, 9, 9}}};
    for (const auto& c : cases) {
        rapidjson::Document doc = parseJson(std::string("{\"k\":") + c.first + "}");
        brisk::Rgb8 value(9, 9, 9);
        JsonMembers::readColor(doc, "k", value);
        EXPECT_EQ(value, c.second) << c.first;
    }
}

TEST(JsonMembersTest, TextStopsAtTheFirstNulAndOtherTypesKeepTheDefault) {
    rapidjson::Document doc = parseJson(R"({"a":"x\u0000yz","b":12,"c":""})");
    std::string a = "default", b = "default", c = "default";
    JsonMembers::readText(doc, "a", a);
    JsonMembers::readText(doc, "b", b);
    JsonMembers::readText(doc, "c", c);
    EXPECT_EQ(a, "x");
    EXPECT_EQ(b, "default");
    // An empty text is still a text, so it replaces the default, which the number in "b" does not.
    EXPECT_EQ(c, "");
}

TEST(JsonMembersTest, TheFirstMemberOfANameCountsAndNamesMatchExactly) {
    // "k " and "K" are different names; of the two exact matches the earlier one, 3, counts.
    rapidjson::Document doc = parseJson(R"({"k ":1,"K":2,"k":3,"k":4})");
    std::int32_t value = 0;
    JsonMembers::readInt(doc, "k", value);
    EXPECT_EQ(value, 3);
}

// Every field of a record read in one pass gives what the single-key reader of its kind gives: the
// first member of each key, in whatever order the members come, duplicates and wrong types included.
TEST(JsonMembersTest, OnePassReadMatchesTheSingleKeyReaders) {
    // Has one field for each kind of target that readFields is given here. Most defaults are not
    // zero, so a target wrongly reset to zero would differ.
    struct Record {
        std::int32_t i = kUnset;
        std::uint32_t u = 5;
        bool f = true;
        float x = 0.5f;
        brisk::Vec2 p{9.0f, 9.0f};
        brisk::Rgb8 c{1, 2, 3};
        std::string t = "default";
        const rapidjson::Value* list = nullptr;
        // Exact float comparison is right here, since both sides read the same literals. The list
        // is compared by address, so both must have found the very same member.
        bool operator==(const Record& o) const {
            return i == o.i && u == o.u && f == o.f && x == o.x && p.x == o.p.x && p.y == o.p.y && c.r == o.c.r &&
                   c.g == o.c.g && c.b == o.c.b && t == o.t && list == o.list;
        }
    };
    // In order: all keys with fitting values, the same keys in another order, duplicates whose
    // first value is often of the wrong type, near-miss names and wrong types, duplicates around
    // an unknown key, and finally an empty object and values that are no objects.
    const char* documents[] = {
        R"({"i":1,"u":-1,"f":0,"x":2.5,"p":{"x":1,"y":2},"c":{"r":4,"g":5,"b":6},"t":"a","list":[1]})",
        R"({"list":[],"t":"b","c":{"r":7},"p":{"y":3.5},"x":1e1,"f":2,"u":4294967295,"i":-3})",
        R"({"i":"1","i":2,"x":3,"x":4.5,"t":"first","t":"second","list":{},"list":[2]})",
        R"({"ii":1,"I":2,"i ":3,"":4,"p":[1,2],"c":null,"f":1.0,"u":{"x":1},"t":"no\u0000tail"})",
        R"({"p":{"x":1},"p":{"x":2},"q":0,"i":8,"u":3,"i":9,"u":4})",
        R"({})", R"([1,2])", R"("i")", R"(null)",
    };
    for (const char* text : documents) {
        // Has to outlive both records, whose list pointers lead into it.
        const rapidjson::Document doc = parseJson(text);
        Record onePass, byKey;
        // Each pair binds a key to a variable, and the type of the variable selects the rule; a
        // Value pointer receives the member itself, unconverted.
        JsonMembers::readFields(doc, {{"i", onePass.i}, {"u", onePass.u}, {"f", onePass.f}, {"x", onePass.x},
                                      {"p", onePass.p}, {"c", onePass.c}, {"t", onePass.t}, {"list", onePass.list}});
        JsonMembers::readInt(doc, "i", byKey.i);
        JsonMembers::readUnsigned(doc, "u", byKey.u);
        JsonMembers::readFlag(doc, "f", byKey.f);
        JsonMembers::readFloat(doc, "x", byKey.x);
        JsonMembers::readPoint(doc, "p", byKey.p);
        JsonMembers::readColor(doc, "c", byKey.c);
        JsonMembers::readText(doc, "t", byKey.t);
        byKey.list = JsonMembers::find(doc, "list");
        EXPECT_TRUE(onePass == byKey) << text;
    }
    // The same document read with the fields listed in another order.
    const rapidjson::Document doc = parseJson(documents[2]);
    Record a, b;
    JsonMembers::readFields(doc, {{"i", a.i}, {"x", a.x}, {"t", a.t}, {"list", a.list}});
    JsonMembers::readFields(doc, {{"list", b.list}, {"t", b.t}, {"x", b.x}, {"i", b.i}});
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.i, kUnset);  // the first "i" is a string: the later integer is never seen
    EXPECT_EQ(a.x, 0.5f);    // the first "x" is an integer literal, no float
    EXPECT_EQ(a.t, "first");
    ASSERT_NE(a.list, nullptr);
    // The first "list" is an object and is taken as it stands: this kind of field does not check
    // the type.
    EXPECT_TRUE(a.list->IsObject());
}

TEST(JsonMembersTest, ReadersAcceptAnyJsonValueAsTheObject) {
    // RapidJSON's own FindMember requires an object, so the readers have to check the kind of
    // value before they search it.
    for (const char* text : {"[1,2]", "3", "\"s\"", "null", "true"}) {
        rapidjson::Document doc = parseJson(text);
        std::int32_t value = 5;
        brisk::Vec2 point(1.0f, 1.0f);
        EXPECT_FALSE(JsonMembers::readInt(doc, "k", value));
        EXPECT_FALSE(JsonMembers::readPoint(doc, "k", point));
        EXPECT_EQ(JsonMembers::find(doc, "k"), nullptr);
        EXPECT_EQ(value, 5);
    }
}

TEST(JsonMembersTest, UnsignedKeyStoresTheBitPatternAndReadsItsOwnWrittenForm) {
    // -1 is stored as its 32-bit pattern, 4294967295, the same as the number written out.
    // 4294967296 needs 33 bits and 3.0 is no integer, so c and d keep their 9.
    rapidjson::Document doc = parseJson(R"({"a":-1,"b":4294967295,"c":4294967296,"d":3.0})");
    std::uint32_t a = 0, b = 0, c = 9, d = 9;
    JsonMembers::readUnsigned(doc, "a", a);
    JsonMembers::readUnsigned(doc, "b", b);
    JsonMembers::readUnsigned(doc, "c", c);
    JsonMembers::readUnsigned(doc, "d", d);
    EXPECT_EQ(a, 4294967295u);
    EXPECT_EQ(b, 4294967295u);
    EXPECT_EQ(c, 9u);
    EXPECT_EQ(d, 9u);
}

TEST(JsonMembersTest, WritersGiveEachKindItsWrittenForm) {
    rapidjson::Document doc(rapidjson::kObjectType);
    auto& allocator = doc.GetAllocator();
    // A named local, so its characters are still in place when doc is turned into text at the end.
    const std::string name = "n";
    JsonMembers::writeTextRef(doc, allocator, "name", name);
    JsonMembers::writeInt(doc, allocator, "i", -5);
    JsonMembers::writeUnsigned(doc, allocator, "u", 4294967295u);
    // Written as 1 and 0, the form that readFlag takes; it would ignore a JSON true or false.
    JsonMembers::writeFlag(doc, allocator, "f", true);
    JsonMembers::writeFlag(doc, allocator, "g", false);
    // The float is widened to double before it is written, so 0.1f shows its exact error as
    // 0.10000000149011612. The 1.0 below keeps its fraction, without which readFloat would refuse
    // it.
    JsonMembers::writeFloat(doc, allocator, "d", 0.1f);
    JsonMembers::writeFloat(doc, allocator, "e", 1.0f);
    JsonMembers::writePoint(doc, allocator, "p", {-32.0f, 0.5f});
    JsonMembers::writeColor(doc, allocator, "c", {1, 2, 255});
    EXPECT_EQ(compactJson(doc),
              R"({"name":"n","i":-5,"u":4294967295,"f":1,"g":0,"d":0.10000000149011612,"e":1.0,)"
              R"("p":{"x":-32.0,"y":0.5},"c":{"r":1,"g":2,"b":255}})");
}

}  // namespace
