/*
 * Checks the integer holder used for counters: reading and writing JSON, wrapping changes and
 * capped grants. changeValue and grantValue both add and return the new value, but differ at the
 * upper limit.
 */
#include "data/SafeInt.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/src/support/JsonText.h"

using testsupport::compactJson;
using testsupport::parseJson;

namespace {

TEST(SafeIntTest, ReadJsonTakesOnlyIntegersThatFit32Bits) {
    const std::vector<std::pair<std::string, int>> cases = {
        {R"({"k":-5})", -5}, {R"({"k":3.0})", 11}, {R"({"k":"3"})", 11}, {R"({"k":4294967296})", 11},
        {R"({"k":true})", 11}, {R"({"other":3})", 11}, {R"([3])", 11}};
    // Each counter starts at 11, so an 11 afterwards means the input was refused and the old value
    // kept.
    for (const auto& c : cases) {
        rapidjson::Document doc = parseJson(c.first);
        SafeInt counter(11);
        counter.readJson(doc, "k");
        EXPECT_EQ(counter.getValue(), c.second) << c.first;
    }
}

TEST(SafeIntTest, WriteJsonAppendsEvenWhenTheKeyExists) {
    rapidjson::Document doc(rapidjson::kObjectType);
    SafeInt(4).writeJson(doc, doc.GetAllocator(), "k");
    // The second write does not replace the first, so a caller has to write each key once.
    SafeInt(-9).writeJson(doc, doc.GetAllocator(), "k");
    EXPECT_EQ(compactJson(doc), R"({"k":4,"k":-9})");
}

TEST(SafeIntTest, ArithmeticWrapsInTwosComplement) {
    SafeInt counter(INT_MAX);
    EXPECT_EQ(counter.changeValue(1), INT_MIN);
    EXPECT_EQ(counter.changeValue(SafeInt(-1)), INT_MAX);
    SafeInt copy(counter);
    copy.setValue(3);
    // The counter is its own argument here: 3 + 3 = 6.
    EXPECT_EQ(copy.changeValue(copy), 6);
    EXPECT_EQ(counter.getValue(), INT_MAX);
    EXPECT_EQ(SafeInt().getValue(), 0);
}

TEST(SafeIntTest, GrantsStopAtTheLargestValue) {
    SafeInt counter(INT_MAX - 2);
    // Only 2 of the 5 fit below the limit.
    EXPECT_EQ(counter.grantValue(5), INT_MAX);
    EXPECT_EQ(counter.grantValue(INT_MAX), INT_MAX);
    EXPECT_EQ(SafeInt(3).grantValue(4), 7);
}

}  // namespace
