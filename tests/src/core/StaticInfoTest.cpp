/*
 * Covers two ways of reading static data: short field strings split into containers or target
 * variables, and coded JSON tables walked record by record. The field tests need no more than a
 * writable folder. The table tests write a coded file into a package folder, point the file search
 * path at it and put the old path back afterwards. Results reach the tests through callbacks that
 * collect pieces or ids, so both content and order can be compared.
 */
#include "core/StaticInfo.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CoderTestFolder.h"

namespace {

// The field parsers split through the coder service, which must not be created before the test
// process has its writable folder.
class StaticInfoFields : public ::testing::Test {
protected:
    void SetUp() override { coretest::processWritableFolder(); }
};

TEST_F(StaticInfoFields, VectorsAndSetsAreReplacedByTheFieldItems) {
    // Starts with stale items, so a loader that appended instead of replacing would be noticed.
    std::vector<int> order = {9, 9};
    StaticInfo::loadStringInfoToIntVector("3|1|2", &order);
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2}));
    // A lone "-" is an empty field: it clears the container and adds no zero.
    StaticInfo::loadStringInfoToIntVector("-", &order);
    EXPECT_TRUE(order.empty());
    // Empty items are dropped, so the doubled and the trailing separator leave just 4 and 5.
    StaticInfo::loadStringInfoToIntVector("4||5|", &order);
    EXPECT_EQ(order, (std::vector<int>{4, 5}));
    // A number is read from the leading digits: "7x" gives 7, while "y" has none and still counts
    // as an item, with value 0.
    StaticInfo::loadStringInfoToIntVector("7x|y", &order);
    EXPECT_EQ(order, (std::vector<int>{7, 0}));

    std::set<int> set = {100};
    StaticInfo::loadStringInfoToIntSet("3|1|3", &set);
    EXPECT_EQ(set, (std::set<int>{1, 3}));
    std::vector<short> shorts = {1};
    // Values are cut to 16 bits: 65537 is 65536 + 1 and becomes 1. The result tells whether the
    // field held an item, which is why "-" and "||" below answer false.
    EXPECT_TRUE(StaticInfo::loadStringInfoToShortVector("65537|-1", &shorts));
    EXPECT_EQ(shorts, (std::vector<short>{1, -1}));
    EXPECT_FALSE(StaticInfo::loadStringInfoToShortVector("-", &shorts));
    EXPECT_TRUE(shorts.empty());
    EXPECT_FALSE(StaticInfo::loadStringInfoToShortVector("||", &shorts));
    std::set<short> shortSet;
    // 65538 is cut to 2 as well, so all three items fall together into one.
    StaticInfo::loadStringInfoToShortSet("2|2|65538", &shortSet);
    EXPECT_EQ(shortSet, (std::set<short>{2}));
    StaticInfo::loadStringInfoToIntVector("1", nullptr);  // no container: nothing to do
}

TEST_F(StaticInfoFields, GroupsAndTargets) {
    std::vector<std::string> seen;
    auto collect = [&seen](const char* piece) { seen.emplace_back(piece); };
    // Groups split at ';' and leave '|' inside the piece, so a piece such as "1|2" can then be
    // split by loadStringsInfoToSubGroup.
    EXPECT_TRUE(StaticInfo::loadStringsInfoToGroup("1|2;3", collect));
    EXPECT_EQ(seen, (std::vector<std::string>{"1|2", "3"}));
    seen.clear();
    EXPECT_TRUE(StaticInfo::loadStringsInfoToSubGroup("a|b", collect));
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(StaticInfo::loadStringsInfoToGroup("-", collect));
    EXPECT_FALSE(StaticInfo::loadStringsInfoToGroup(";;", collect));

    int a = -1, b = -1, c = -1;
    // Items go to the targets in order, and nullptr closes the list of targets.
    EXPECT_TRUE(StaticInfo::loadStringsInfoToInt("4|5", &a, &b, &c, nullptr));
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(c, -1) << "a target past the last item keeps its value";
    EXPECT_FALSE(StaticInfo::loadStringsInfoToInt("-", &a, nullptr));
    EXPECT_FALSE(StaticInfo::loadStringsInfoToInt("|", &a, nullptr));
    EXPECT_FALSE(StaticInfo::loadStringsInfoToInt(nullptr, &a, nullptr));
    float f = 0;
    EXPECT_TRUE(StaticInfo::loadStringsInfoToFloat("2.5", &f, nullptr));
    EXPECT_EQ(f, 2.0f);
    short s = 0;
    // The low 16 bits of 65536 are zero, so 0 is stored; the second item has no target left and is
    // ignored.
    EXPECT_TRUE(StaticInfo::loadStringsInfoToShort("65536|1", &s, nullptr));
    EXPECT_EQ(s, 0);
}

TEST_F(StaticInfoFields, HexColours) {
    EXPECT_EQ(StaticInfo::getColorFromHexString("ff8000"), brisk::Rgb8(255, 128, 0));
    EXPECT_EQ(StaticInfo::getColorFromHexString("FF8000"), brisk::Rgb8(255, 128, 0));
    // Five digits, like the empty text below, are not a full colour and give white rather than a
    // partly read value.
    EXPECT_EQ(StaticInfo::getColorFromHexString("ff800"), brisk::Rgb8::white());
    EXPECT_EQ(StaticInfo::getColorFromHexString(""), brisk::Rgb8::white());
    EXPECT_EQ(StaticInfo::getColorFromHexString("0a0B0c"), brisk::Rgb8(10, 11, 12));
}

class StaticInfoTables : public coretest::CoderTest {
protected:
    void SetUp() override {
        CoderTest::SetUp();
        // Files::shared() outlives the test, so its search paths are saved here for TearDown to
        // restore.
        savedSearchPaths = brisk::Files::shared().searchPaths();
        package = folder + "package/";
        ASSERT_TRUE(brisk::Files::shared().createDirectory(package));
        brisk::Files::shared().setSearchPaths({package});
        // A coded table, as the package holds it, with its lines broken by line feeds.
        const std::string table =
            R"({"10":{"id":"10","level":1},"11":{"id":"11","level":1},)"
            R"("12":{"id":"12","level":2},"13":{"id":"13","level":2}})";
        std::string coded;
        std::size_t n = 0;
        for (char c : table) {
            // The character at index n of the plain table is encoded positionRepeatCount(n) times
            // over, so its coded form depends on its position.
            for (int k = DataCoder::positionRepeatCount(n); k > 0; --k) c = coder->encodeChar(c);
            coded += c;
            // The line feed goes in uncoded and n does not count it. A reader has to leave line
            // feeds out of its position count too, or the characters after the first one would
            // decode wrongly.
            if (table[n++] == ',') coded += '\n';
        }
        coretest::writeRaw(package + "Pool.xson", {coded.begin(), coded.end()});
    }
    void TearDown() override { brisk::Files::shared().setSearchPaths(savedSearchPaths); }

    std::vector<std::string> savedSearchPaths;
    std::string package;
};

std::string idOf(const rapidjson::Value& record) { return record["id"].GetString(); }

TEST_F(StaticInfoTables, RecordsInDocumentOrder) {
    std::vector<std::string> ids;
    StaticInfo::loadBaseInfo("Pool.xson", [&ids](const rapidjson::Value& r) { ids.push_back(idOf(r)); });
    EXPECT_EQ(ids, (std::vector<std::string>{"10", "11", "12", "13"}));
    ids.clear();
    // A missing file means no callback at all, not an error.
    StaticInfo::loadBaseInfo("Missing.xson", [&ids](const rapidjson::Value& r) { ids.push_back(idOf(r)); });
    EXPECT_TRUE(ids.empty());
}

TEST_F(StaticInfoTables, OneRecordAnswersTheNextId) {
    std::vector<std::string> ids;
    auto collect = [&ids](const rapidjson::Value& r) { ids.push_back(idOf(r)); };
    // The return value is the id of the record after the match: "11" gives "12". The last record
    // and an unknown id both give an empty text, but the last record still reaches the callback.
    EXPECT_EQ(StaticInfo::loadOneBaseInfoByID("Pool.xson", "11", collect), "12");
    EXPECT_EQ(StaticInfo::loadOneBaseInfoByID("Pool.xson", "13", collect), "");
    EXPECT_EQ(StaticInfo::loadOneBaseInfoByID("Pool.xson", "99", collect), "");
    EXPECT_EQ(ids, (std::vector<std::string>{"11", "13"}));
}

TEST_F(StaticInfoTables, GroupRunsStopWhereTheFilterRefuses) {
    std::vector<std::string> ids;
    auto collect = [&ids](const rapidjson::Value& r) { ids.push_back(idOf(r)); };
    auto sameLevel = [](const rapidjson::Value& r, const brisk::Value& level) { return r["level"].GetInt() == level.asInt(); };
    // An empty start id begins at the first record. Records 10 and 11 have level 1; 12 is refused,
    // and its id is returned so that a caller can begin the next group there.
    EXPECT_EQ(StaticInfo::loadGroupBaseInfos("Pool.xson", "", sameLevel, brisk::Value(1), collect), "12");
    EXPECT_EQ(ids, (std::vector<std::string>{"10", "11"}));
    ids.clear();
    // Started at 12 with level 2, the run reaches the end of the table, so there is no next id.
    EXPECT_EQ(StaticInfo::loadGroupBaseInfos("Pool.xson", "12", sameLevel, brisk::Value(2), collect), "");
    EXPECT_EQ(ids, (std::vector<std::string>{"12", "13"}));
    EXPECT_EQ(StaticInfo::loadGroupBaseInfos("Pool.xson", "nope", sameLevel, brisk::Value(2), collect), "");
}

}  // namespace
