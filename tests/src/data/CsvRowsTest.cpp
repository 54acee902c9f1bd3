/*
 * Converts CSV rows into JSON objects and compares the written text, which pins member order as
 * well as values. The pool tests go through the virtual createJasonUnitCSV of DataUnits, so they
 * also show that a pool picks its own row layout. The last two tests take the cell readers alone,
 * where defaults, overflow and stray text are decided.
 */
#include "data/CsvRows.h"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <vector>

#include "data/DataUnits.h"
#include "data/LevelListPool.h"
#include "data/LevelPool.h"
#include "data/LevelSPool.h"
#include "data/ShopPool.h"
#include "tests/src/support/GameDataRoot.h"

namespace {

using Row = std::vector<std::string>;

std::string text(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

// Converts through the pool's own virtual, as a table reader would; the row dies before the object is read.
std::string convert(DataUnits& pool, Row row, bool* ok = nullptr) {
    // Lends its allocator to the object, so it has to outlive the conversion; being static, it is
    // shared by the calls.
    static rapidjson::Document document;
    document.SetObject();
    rapidjson::Value object(rapidjson::kObjectType);
    bool result = false;
    {
        Row dying = std::move(row);
        result = pool.createJasonUnitCSV(dying, object, document.GetAllocator());
        // Overwrites the characters in place before they are freed. A JSON string that still
        // pointed into a cell would print as '#' instead of looking right by luck.
        for (std::string& cell : dying) cell.assign(cell.size(), '#');  // scribble over the cells
    }
    if (ok) *ok = result;
    return text(object);
}

using CsvRowsTest = testsupport::GameDataRoot;

TEST_F(CsvRowsTest, LevelListRowKeepsMemberOrder) {
    EXPECT_EQ(convert(*LevelListPool::getInstance(), {"4", "1", "12"}), R"({"id":4,"type":1,"levelId":12})");
    bool ok = true;
    // One cell short of three: the row is refused and the object gains no member, not even the id.
    EXPECT_EQ(convert(*LevelListPool::getInstance(), {"4", "1"}, &ok), "{}");
    EXPECT_FALSE(ok);
}

TEST_F(CsvRowsTest, LevelRowCopiesItsTextsAndReadsTheColour) {
    // The members do not follow the columns: numbers come first, then texts, and the colour from
    // the fifth cell is written last.
    EXPECT_EQ(convert(*LevelPool::getInstance(),
                      {"7", "forest", "Forest", "cover7", "10;20;30", "song", "1", "2", "3", "4", "5", "lb_a", "lb_i"}),
              R"({"id":7,"reward0":1,"reward1":2,"reward2":3,"unlock":4,"needKey":5,"name":"forest","title":"Forest",)"
              R"("cover":"cover7","music":"song","leaderboard_android":"lb_a","leaderboard_ios":"lb_i",)"
              R"("color":{"r":10,"g":20,"b":30}})");
    bool ok = true;
    // Twelve cells are one fewer than the full row above.
    convert(*LevelPool::getInstance(), Row(12, "1"), &ok);
    EXPECT_FALSE(ok);
}

TEST_F(CsvRowsTest, SkinLevelRowAlwaysCarriesZeroRewards) {
    // The empty fifth cell gives a white colour. The 9 and 2 become skin and needClear, while the
    // rewards and unlock have no column and are written as 0.
    EXPECT_EQ(convert(*LevelSPool::getInstance(), {"3", "n", "t", "c", "", "m", "9", "2", "a", "i"}),
              R"({"id":3,"skin":9,"needClear":2,"reward0":0,"reward1":0,"reward2":0,"unlock":0,"name":"n","title":"t",)"
              R"("cover":"c","music":"m","leaderboard_android":"a","leaderboard_ios":"i","color":{"r":255,"g":255,"b":255}})");
}

TEST_F(CsvRowsTest, ShopRowSkipsColumnsTwoAndSix) {
    EXPECT_EQ(convert(*ShopPool::getInstance(), {"1", "2", "skip", "title", "words", "icon.png", "skip", "5", "3"}),
              R"({"id":1,"type":2,"title":"title","text":"words","icon":"icon.png","itemType":5,"itemNumber":3})");
}

TEST_F(CsvRowsTest, BallSkinRowAndItsDefaults) {
    rapidjson::Document document;
    rapidjson::Value object(rapidjson::kObjectType);
    EXPECT_FALSE(CsvRows::ballSkin(Row(5, "1"), object, document.GetAllocator()));
    EXPECT_EQ(text(object), "{}");
    // The empty third cell makes framesDead 1. The refused row before left object empty, so it can
    // be filled here.
    ASSERT_TRUE(CsvRows::ballSkin({"2", "red", "", "1", "3", "4"}, object, document.GetAllocator()));
    EXPECT_EQ(text(object), R"({"id":2,"framesDead":1,"full_collection":3,"ads_collection":4,"type":1,"tag":"red"})");
}

TEST_F(CsvRowsTest, BaseTableConvertsNothing) {
    DataUnits base;
    bool ok = true;
    EXPECT_EQ(convert(base, {"1", "2", "3"}, &ok), "{}");
    EXPECT_FALSE(ok);
}

TEST(CsvCellsTest, IntegersReadAsAStreamReadsThem) {
    // Leading blanks are skipped and reading stops at the first character that does not fit. The
    // fallback is for blank cells: "abc" gives 0, not 9. Values outside the int range stop at its
    // nearest end.
    const struct {
        const char* cell;
        int fallback;
        int value;
    } cases[] = {
        {" 42abc", 0, 42}, {"abc", 9, 0}, {"-3", 0, -3}, {"", 1, 1}, {"   ", 1, 1},
        {"99999999999", 0, 2147483647}, {"-99999999999", 0, -2147483647 - 1}, {"+8", 0, 8},
    };
    for (const auto& c : cases) EXPECT_EQ(CsvRows::readInteger(c.cell, c.fallback), c.value) << "[" << c.cell << "]";
}

TEST(CsvCellsTest, ColourCells) {
    // Channels keep their low eight bits, so 300 becomes 300 - 256 = 44. Text without a number
    // gives 0, an empty or missing part gives 255, and a fourth part is ignored.
    const struct {
        const char* cell;
        int r, g, b;
    } cases[] = {
        {"10;20;30", 10, 20, 30}, {"10 ; 20", 10, 20, 255}, {"300;x;5", 44, 0, 5},
        {";;7", 7, 255, 255},     {"", 255, 255, 255},      {"1;2;3;4", 1, 2, 3},
    };
    for (const auto& c : cases) {
        // Starts at zero, so an expected 255 must have been written by readColour.
        int rgb[3] = {};
        CsvRows::readColour(c.cell, rgb);
        EXPECT_EQ(rgb[0], c.r) << c.cell;
        EXPECT_EQ(rgb[1], c.g) << c.cell;
        EXPECT_EQ(rgb[2], c.b) << c.cell;
    }
}

}  // namespace
