/*
 * Tests the small classes that turn JSON game data into usable values. A producer reads a record
 * file when its id is first asked for and then answers from memory. An increment loader takes
 * integers from a named member and feeds the class that does the arithmetic in floats; a random
 * range is read and written the same way. The producer tests need the folders of their fixture,
 * while the others work on documents held in memory and compare the exact text written.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <set>
#include <string>

#include "data/DataLoader.h"
#include "data/DataProducer.h"
#include "data/IncrementLoader.h"
#include "data/JsonStrObject.h"
#include "data/RandomValue.h"
#include "data/ValueIncrement.h"
#include "engine/base/DrainPool.h"
#include "tests/src/support/GameDataRoot.h"

namespace {

// Writes compact JSON with members in the order they were added, so tests can compare whole
// strings. The return value copies the text before the buffer goes away.
std::string text(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

class DataProducerTest : public testsupport::GameDataRoot {
protected:
    // The pool is drained by hand because pool_ itself is destroyed only after TearDown, when the
    // base class has already taken its data root down.
    void TearDown() override {
        pool_.drain();
        GameDataRoot::TearDown();
    }
    brisk::DrainPool pool_;
};

TEST_F(DataProducerTest, ReadsEachRecordOnceAndHoldsIt) {
    writeData("Data/Static/Produce/default/7.json", R"({"id":7,"power":3})");
    DataProducer producer;
    DataUnit* first = producer.findProduce(7);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, 7);
    writeData("Data/Static/Produce/default/7.json", R"({"id":7,"power":4})");  // not read again
    EXPECT_EQ(producer.findProduce(7), first);
    EXPECT_EQ(producer.unitCount(), 1u);

    producer.removeProduce(8);  // not held: nothing
    EXPECT_EQ(producer.unitCount(), 1u);
    // With the unit dropped, the next lookup has to go back to the file. The new address is not
    // compared with the old one, since memory may be reused.
    producer.removeProduce(7);
    EXPECT_EQ(producer.unitCount(), 0u);
    DataUnit* again = producer.findProduce(7);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(producer.unitCount(), 1u);
}

TEST_F(DataProducerTest, NamedProducersReadTheirOwnFolderInThePackage) {
    package_.write("Data/Static/Produce/weapons/3.json", R"({"id":3})");
    DataProducer weapons("weapons");
    EXPECT_EQ(weapons.produceName(), "weapons");
    ASSERT_NE(weapons.findProduce(3), nullptr);
    DataProducer other;
    EXPECT_EQ(other.findProduce(3), nullptr);
}

TEST_F(DataProducerTest, MissingOrNonObjectFilesGiveNull) {
    writeData("Data/Static/Produce/default/2.json", "[1,2,3]");
    writeData("Data/Static/Produce/default/4.json", "not json");
    DataProducer producer;
    EXPECT_EQ(producer.findProduce(1), nullptr);
    EXPECT_EQ(producer.findProduce(2), nullptr);
    EXPECT_EQ(producer.findProduce(4), nullptr);
    EXPECT_EQ(producer.unitCount(), 0u);
}

TEST_F(DataProducerTest, ARecordWhoseIdDiffersFromItsFileIsKeyedByItsOwnId) {
    writeData("Data/Static/Produce/default/5.json", R"({"id":9})");
    DataProducer producer;
    DataUnit* unit = producer.findProduce(5);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->id, 9);
    EXPECT_EQ(producer.findUnit(9), unit);
    // File 5.json exists, yet findUnit(5) gives null: it looks only among held units, and this one
    // is held under 9.
    EXPECT_EQ(producer.findUnit(5), nullptr);
}

TEST(IncrementLoaderTest, ReadsOnlyIntegerMembersAndWritesACopiedKey) {
    rapidjson::Document document;
    document.Parse(R"({"boost":{"increase":10,"multiple":500},"odd":{"increase":1.5,"multiple":"x"},"flat":3})");
    IncrementLoader loader;
    loader.readJson(document, "boost");
    EXPECT_EQ(loader.m_increase, 10);
    EXPECT_EQ(loader.m_multiple, 500);
    loader.readJson(document, "odd");
    loader.readJson(document, "flat");
    loader.readJson(document, "missing");
    EXPECT_EQ(loader.m_increase, 10);
    EXPECT_EQ(loader.m_multiple, 500);
    // EXPECT_FLOAT_EQ tolerates a few steps on either side, so this strict bound is what rules out
    // a result above 1.05f. The value is 1 + 500 / 10000.
    EXPECT_LT(loader.getMultiple(), 1.05f + 1e-7f);
    EXPECT_FLOAT_EQ(loader.getMultiple(), 1.05f);

    rapidjson::Document out;
    out.SetObject();
    {
        // The key is gone before the document is turned into text, so a name that was merely
        // referenced would not come out as "boost".
        std::string key = "boost";
        loader.writeJson(out, out.GetAllocator(), key.c_str());
        key.assign("XXXXX");  // the document kept its own copy of the name
    }
    EXPECT_EQ(text(out), R"({"boost":{"increase":10,"multiple":500}})");
}

TEST(ValueIncrementTest, ResultsInSinglePrecision) {
    IncrementLoader loader;
    loader.m_increase = 10;
    loader.m_multiple = 500;
    // (100 + 10) * 1.05 would be 115.5 exactly, but in floats it lands just under that and rounds
    // down to 115.
    EXPECT_EQ(ValueIncrement(loader).getResult(100), 115);  // 1.05 is held just below: not 116

    // The rows fit adding 0.5 and cutting towards zero: 3.5 gives 4 and 12.5 gives 13, while -7 +
    // 5 = -2 becomes -1.5 and is cut to -1.
    const struct {
        int increase;
        float multiple;
        int base;
        int result;
    } cases[] = {{0, 0.5f, 7, 4}, {0, 1.25f, 10, 13}, {5, 1.0f, -7, -1}};
    for (const auto& c : cases) {
        ValueIncrement value;
        value.m_increase = c.increase;
        value.m_multiple = c.multiple;
        EXPECT_EQ(value.getResult(c.base), c.result) << c.base;
    }
    EXPECT_FLOAT_EQ(ValueIncrement::getMultiple(0), 1.0f);
    EXPECT_FLOAT_EQ(ValueIncrement::getMultiple(10000), 2.0f);
    EXPECT_FLOAT_EQ(ValueIncrement::getMultiple(-5000), 0.5f);
}

TEST(ValueIncrementTest, UpdatesMergesAndClears) {
    ValueIncrement value;
    value.setValue(10);
    value.updateIncrement(0, 5);
    value.updateIncrement(1, 10000);
    EXPECT_EQ(value.m_increase, 5);
    EXPECT_FLOAT_EQ(value.m_multiple, 2.0f);
    EXPECT_EQ(value.getResult(), 30);
    ValueIncrement other;
    other.m_increase = 3;
    other.m_multiple = 1.5f;
    // Merging adds the increases, 5 + 3 = 8, and multiplies the multiples, 2 * 1.5 = 3.
    value.updateIncrement(other);
    EXPECT_EQ(value.m_increase, 8);
    EXPECT_FLOAT_EQ(value.m_multiple, 3.0f);
    const ValueIncrement copy(value);
    value.clear();
    EXPECT_EQ(value.m_increase, 0);
    EXPECT_FLOAT_EQ(value.m_multiple, 1.0f);
    EXPECT_EQ(value.m_value, 10);
    EXPECT_EQ(copy.m_increase, 8);
}

TEST(RandomValueTest, SwappedBoundsAndInclusiveDraws) {
    rapidjson::Document document;
    document.Parse(R"({"range":{"min":9,"max":3},"one":{"min":4,"max":4}})");
    RandomValue range;
    range.readJson(document, "range");
    EXPECT_EQ(range.m_min, 3);
    EXPECT_EQ(range.m_max, 9);
    std::set<int> seen;
    // With seven possible values, 500 even draws practically cannot miss one, so the set shows
    // that both bounds are included.
    for (int i = 0; i < 500; ++i) seen.insert(range.getRandom());
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6, 7, 8, 9}));
    RandomValue one;
    one.readJson(document, "one");
    EXPECT_EQ(one.getRandom(), 4);
    RandomValue fresh;
    EXPECT_EQ(fresh.getRandom(), 0);

    rapidjson::Document out;
    out.SetObject();
    range.writeJson(out, out.GetAllocator(), "range");
    EXPECT_EQ(text(out), R"({"range":{"min":3,"max":9}})");
}

TEST(JsonStrObjectTest, LendsTheTextUpToItsFirstZeroAndEachCallRepointsIt) {
    const std::string withZero("ab\0cd", 5);
    rapidjson::Value& lent = JsonStrObject::getStr(withZero);
    EXPECT_EQ(std::string(lent.GetString(), lent.GetStringLength()), "ab");
    // The lent value points into the caller's string, so it may be used only while that string
    // lives unchanged.
    EXPECT_EQ(lent.GetString(), withZero.c_str());  // not copied
    const char* other = "xyz";
    EXPECT_STREQ(JsonStrObject::getStr(other).GetString(), "xyz");
    // Calls with a C string share one value, so a later call changes what an earlier reference
    // shows. The std::string overload has its own.
    EXPECT_EQ(&JsonStrObject::getStr("again"), &JsonStrObject::getStr(other));
    EXPECT_NE(&JsonStrObject::getStr(std::string("s")), &JsonStrObject::getStr("c"));
}

TEST(DataLoaderTest, ExportsNothing) {
    brisk::DrainPool pool;
    brisk::Retained<DataLoader> loader(DataLoader::create());
    rapidjson::Document out;
    out.SetObject();
    loader->writeJson(out, out.GetAllocator());
    loader->exportScriptTable(nullptr);
    EXPECT_EQ(text(out), "{}");
}

}  // namespace
