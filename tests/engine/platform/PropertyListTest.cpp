/*
 * Checks the text form of a property list and the conversions of the Value type it is built from.
 * One test writes a nested tree to text, parses it and compares the two trees; another feeds texts
 * that must fail to parse. The Value tests call the typed getters directly or on numbers read from
 * a parsed list, so they cover the parser and the getters together.
 */
#include "engine/platform/PropertyList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/base/Log.h"

namespace brisk {
namespace {

TEST(PropertyList, RoundTripKeepsKindsAndNesting) {
    ValueMap frame;
    frame["frame"] = Value("{{2,4},{30,40}}");
    frame["rotated"] = Value(true);
    ValueMap frames;
    frames["ball.png"] = Value(frame);
    ValueMap root;
    root["frames"] = Value(frames);
    root["format"] = Value(3);
    root["scale"] = Value(0.5);
    // Mixed kinds in one list show that an element's kind comes back from the text: the integer 1
    // and the boolean false must not turn into each other or into strings.
    root["list"] = Value(ValueList{Value(1), Value("two"), Value(false)});

    ValueMap back;
    ASSERT_TRUE(PropertyList::parse(PropertyList::toText(root), back));
    EXPECT_EQ(back, root);
    EXPECT_EQ(back["frames"].asMap().at("ball.png").asMap().at("rotated").asBool(), true);
}

TEST(PropertyList, MalformedInputFailsWithALogLine) {
    const char* cases[] = {
        "", "not xml", "<plist><array/></plist>",
        "<plist><dict><key>a</key></dict></plist>",            // key without value
        "<plist><dict><integer>1</integer></dict></plist>",    // value without key
        "<plist><dict><key>a</key><blob/></dict></plist>",     // unknown kind
    };
    for (const char* text : cases) {
        LogCapture log;
        ValueMap out;
        EXPECT_FALSE(PropertyList::parse(text, out)) << text;
        // A failed parse must leave the map empty, even where a key was read before the fault, as
        // in the case with the unknown kind.
        EXPECT_TRUE(out.empty());
        EXPECT_TRUE(log.contains("PropertyList")) << text;
    }
}

TEST(Value, ConversionsFollowCRules) {
    EXPECT_EQ(Value("12abc").asInt(), 12);
    EXPECT_EQ(Value("x").asInt(), 0);
    EXPECT_EQ(Value(3.9).asInt(), 3);
    EXPECT_EQ(Value(7).asString(), "7");
    EXPECT_TRUE(Value("true").asBool());
    EXPECT_FALSE(Value("0").asBool());
    EXPECT_TRUE(Value().asMap().empty());
}

// A property list may hold any real; the typed getters hold it inside their type instead of
// converting out of range.
TEST(Value, TypedGettersClampValuesOutsideTheirType) {
    ValueMap map;
    ASSERT_TRUE(PropertyList::parse("<plist><dict><key>big</key><real>1e300</real><key>small</key><real>-1e300</real>"
                                    "<key>long</key><integer>9000000000</integer></dict></plist>",
                                    map));
    EXPECT_EQ(map["big"].asInt(), std::numeric_limits<int>::max());
    EXPECT_EQ(map["big"].asInt64(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(map["small"].asInt(), std::numeric_limits<int>::min());
    EXPECT_EQ(map["small"].asInt64(), std::numeric_limits<std::int64_t>::min());
    // 1e300 is far above the largest float (about 3.4e38), and the result must be that finite
    // limit, not infinity.
    EXPECT_EQ(map["big"].asFloat(), std::numeric_limits<float>::max());
    EXPECT_EQ(map["small"].asFloat(), -std::numeric_limits<float>::max());
    // 9000000000 is above the int limit of 2147483647 but fits 64 bits, so asInt gives the limit
    // while asInt64 keeps the exact number.
    EXPECT_EQ(map["long"].asInt(), std::numeric_limits<int>::max());
    EXPECT_EQ(map["long"].asInt64(), 9000000000);
    EXPECT_EQ(Value(std::nan("")).asInt(), 0);
    // The fraction is cut off toward zero; rounding down would give -4.
    EXPECT_EQ(Value(-3.9).asInt(), -3);
}

}  // namespace
}  // namespace brisk
