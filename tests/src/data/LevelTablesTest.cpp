/*
 * Checks how table rows for levels, skin levels, the level list and the shop are read, and how
 * list entries find their levels. The first tests build single rows straight from JSON and look at
 * defaults and type rules. The LevelListTest cases write whole table files and go through the
 * pools, which keep a table once it is loaded, so a file must be written before its pool is first
 * asked for.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/InfoLevel.h"
#include "data/InfoLevelList.h"
#include "data/InfoLevelS.h"
#include "data/InfoShop.h"
#include "data/LevelListPool.h"
#include "data/LevelPool.h"
#include "data/LevelSPool.h"
#include "data/ShopPool.h"
#include "engine/base/Counted.h"
#include "tests/src/support/DataPoolRoot.h"
#include "tests/src/support/JsonText.h"

using testsupport::parseJson;

namespace {

TEST(LevelTablesTest, ALevelRecordReadsEachKeyByItsRule) {
    // The row mixes good values with badly typed ones, and a bad one must not disturb its
    // neighbours: the numeric cover gives an empty text, and the text needKey gives 0.
    rapidjson::Document doc = parseJson(R"({"id":1004,"name":"level_4","title":"t\u0000hidden","cover":7,
        "music":"song","leaderboard_android":"board","color":{"r":300,"g":-1},"reward0":2.0,"reward1":3,
        "reward2":-1,"unlock":5,"needKey":"4","kind":1})");
    InfoLevel level(doc);
    EXPECT_EQ(level.id, 1004);
    EXPECT_EQ(level.kind, InfoLevel::kNormal);  // never read from the file
    EXPECT_EQ(level.name, "level_4");
    // The title holds a zero character after the t, and the text ends there.
    EXPECT_EQ(level.title, "t");
    EXPECT_EQ(level.cover, "");
    EXPECT_EQ(level.music, "song");
    EXPECT_EQ(level.leaderboard_android, "board");
    // Colour parts keep their low eight bits: 300 - 256 = 44, and -1 becomes 255. The missing b is
    // 0.
    EXPECT_EQ(level.color, brisk::Rgb8(44, 255, 0));
    // 2.0 is written as a fraction, so it is not taken as an integer and the reward stays 0.
    EXPECT_EQ(level.reward0.getValue(), 0);
    EXPECT_EQ(level.reward1.getValue(), 3);
    EXPECT_EQ(level.reward2.getValue(), -1);
    EXPECT_TRUE(level.unlock);
    EXPECT_EQ(level.needKey.getValue(), 0);
}

TEST(LevelTablesTest, LevelDefaultsAndTheUnlockRule) {
    struct Case {
        const char* text;
        bool unlock;
        brisk::Rgb8 color;
    };
    // Any non-zero integer here unlocks, even -1, but the JSON value true does not. A colour that
    // is an array or a text is black, and an object may leave parts out: b alone gives 0, 0, 255.
    const std::vector<Case> cases = {
        {R"({"id":1})", false, {0, 0, 0}},
        {R"({"id":1,"unlock":true,"color":[1,2,3]})", false, {0, 0, 0}},
        {R"({"id":1,"unlock":0,"color":{"b":255}})", false, {0, 0, 255}},
        {R"({"id":1,"unlock":-1,"color":"red"})", true, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        rapidjson::Document doc = parseJson(c.text);
        InfoLevel level(doc);
        EXPECT_EQ(level.unlock, c.unlock) << c.text;
        EXPECT_EQ(level.color, c.color) << c.text;
        EXPECT_TRUE(level.name.empty());
    }
}

TEST(LevelTablesTest, ASkinLevelIsKindOneWithItsOwnKeys) {
    rapidjson::Document doc = parseJson(R"({"id":3,"name":"s","skin":12,"needClear":"5"})");
    InfoLevelS level(doc);
    EXPECT_EQ(level.kind, InfoLevel::kSkin);
    EXPECT_EQ(level.name, "s");
    EXPECT_EQ(level.skin, 12);
    // The text "5" is not converted, so the level counts as needing no clears.
    EXPECT_EQ(level.needClear, 0);
}

TEST(LevelTablesTest, NameConstructorsReadNothing) {
    InfoLevel level("n");
    EXPECT_EQ(level.name, "n");
    EXPECT_EQ(level.title, "n");
    EXPECT_EQ(level.kind, InfoLevel::kNormal);
    InfoLevelS skin("s");
    EXPECT_EQ(skin.kind, InfoLevel::kSkin);
    EXPECT_EQ(skin.skin, 0);
    InfoLevelList entry("e");
    EXPECT_EQ(entry.type, 0);
    // The default is -1, so a list row without a levelId looks for level -1; the list test below
    // relies on this.
    EXPECT_EQ(entry.levelId, -1);
    EXPECT_EQ(entry.level, nullptr);
}

TEST(LevelTablesTest, AShopRowWithoutItsKindsIsHarmless) {
    rapidjson::Document doc = parseJson(R"({"id":4,"icon":3,"itemNumber":2.5,"itemType":"2","type":true})");
    InfoShop row(doc);
    // Every badly typed member falls back by itself: true is no type, "2" no item type, 2.5 no
    // item number and 3 no icon.
    EXPECT_EQ(row.type, 0);
    EXPECT_EQ(row.itemType, InfoShop::kBall);
    EXPECT_EQ(row.itemNumber.getValue(), 0);
    EXPECT_EQ(row.icon, "");
    rapidjson::Document full = parseJson(R"({"id":5,"type":1,"itemType":2,"itemNumber":3,"title":"t","text":"x"})");
    InfoShop given(full);
    EXPECT_EQ(given.type, InfoShop::kRewardedVideoRow);
    EXPECT_EQ(given.itemType, InfoShop::kShield);
    EXPECT_EQ(given.itemNumber.getValue(), 3);
    EXPECT_EQ(given.text, "x");
}

class LevelListTest : public testsupport::DataPoolRoot {};

TEST_F(LevelListTest, EntriesFindTheirLevelByTypeAndHoldIt) {
    // Id 7 stands in both level tables under different names, so the name found shows which table
    // was searched. Level -1 exists only among the normal levels.
    writePool("InfoLevel", R"({"InfoLevel":[{"id":7,"name":"normal seven"},{"id":-1,"name":"minus one"}]})");
    writePool("InfoLevelS", R"({"InfoLevelS":[{"id":7,"name":"skin seven","skin":2}]})");
    writePool("InfoLevelList", R"({"InfoLevelList":[
        {"id":5,"type":1,"levelId":7}, {"id":2,"type":0,"levelId":7}, {"id":9,"type":2,"levelId":7},
        {"id":3,"levelId":8}, {"id":4}, {"id":6,"type":1,"levelId":7.0}]})");
    LevelListPool* list = LevelListPool::getInstance();
    ASSERT_NE(list, nullptr);
    struct Expect {
        int id;
        const char* levelName;  // nullptr: no level
    };
    // Type 1 searches the skin levels, and 0 or no type the normal ones. Entry 9 has type 2, which
    // matches neither, and entry 3 asks for the absent level 8. Entry 4 has only an id, so it
    // finds normal level -1. In entry 6 the levelId 7.0 is no integer, so it does not reach skin
    // seven.
    for (const Expect& e : std::vector<Expect>{{5, "skin seven"}, {2, "normal seven"}, {9, nullptr},
                                               {3, nullptr}, {4, "minus one"}, {6, nullptr}}) {
        InfoLevelList* entry = list->findRecord(e.id);
        // An entry without a level is still in the list; only its level pointer is null.
        ASSERT_NE(entry, nullptr) << e.id;
        if (e.levelName == nullptr) {
            EXPECT_EQ(entry->level, nullptr) << e.id;
        } else {
            // ASSERT stops the test here, since the next line would read through a null pointer.
            ASSERT_NE(entry->level, nullptr) << e.id;
            EXPECT_EQ(entry->level->name, e.levelName) << e.id;
        }
    }
    EXPECT_EQ(list->findRecord(5)->level->kind, InfoLevel::kSkin);
    EXPECT_EQ(list->findRecordByIndex(0)->id, 2);  // the lowest id, whatever the file order
    // The entry holds its level beyond the level pool.
    LevelSPool::destroyInstance();
    EXPECT_EQ(list->findRecord(5)->level->name, "skin seven");
}

TEST_F(LevelListTest, AnEmptyLevelPoolOrListLeavesEveryLookUpNull) {
    writePool("InfoLevelList", R"({"InfoLevelList":[{"id":1,"type":0,"levelId":1}]})");
    LevelListPool* list = LevelListPool::getInstance();
    // No InfoLevel table is written in this test, so the entry has nothing to find.
    EXPECT_EQ(list->findRecord(1)->level, nullptr);
    // The loaded list has to go first, or getInstance would hand back the one with entry 1.
    LevelListPool::destroyInstance();
    writePool("InfoLevelList", R"({"InfoLevelList":[]})");
    // Even the first index is out of range in an empty list, and the answer is null.
    EXPECT_EQ(LevelListPool::getInstance()->findUnitByIndex(0), nullptr);
}

TEST_F(LevelListTest, ShopRowsAreListedInAscendingIdOrder) {
    // The file order 30, 10, 20 is neither ascending nor descending, so the result shows a real
    // ordering by id.
    writePool("InfoShop", R"({"InfoShop":[{"id":30},{"id":10},{"id":20}]})");
    std::vector<int> ids;
    ShopPool::getInstance()->getAllUnitId(ids);
    EXPECT_EQ(ids, (std::vector<int>{10, 20, 30}));
}

}  // namespace
