/*
 * Writes pool files into a fresh data root and checks which records the pools make of them. A pool
 * loads its file when getInstance first creates it, so a test writes the file before that call and
 * needs destroyInstance or an explicit preload to see a later one. The tests fix the handling of
 * unusable files, the order and uniqueness of ids, the choice between two file forms, and how long
 * a record lives.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/DataUnits.h"
#include "data/InfoLevelList.h"
#include "data/InfoShop.h"
#include "data/LevelListPool.h"
#include "data/LevelPool.h"
#include "data/LevelSPool.h"
#include "data/ShopPool.h"
#include "engine/base/Counted.h"
#include "tests/src/support/DataPoolRoot.h"

namespace {

// Pools read their files through the game's file layer, so every test gets a fresh data root and fresh
// pool singletons.
class DataPoolTest : public testsupport::DataPoolRoot {
protected:
    static std::vector<int> ids(const DataUnits& pool) {
        std::vector<int> all;
        pool.getAllUnitId(all);
        return all;
    }
};

TEST_F(DataPoolTest, MissingOrUnusableFilesGiveAnEmptyPool) {
    const std::vector<std::string> documents = {
        "",                                   // no file at all (written as empty text)
        "{}",                                 // no member named like the pool
        R"({"InfoLevel":[]})",                // empty array
        R"([{"id":1}])",                      // root is no object
        R"({"InfoLevel":{"id":1}})",          // member is no array
        R"({"InfoLevel":[1,"x",[],null]})",   // elements that are not objects
        R"({"InfoLevel":[{"id":1}]} trailing)",  // text after the value
        R"({"infolevel":[{"id":1}]})",        // names match byte for byte
    };
    for (const std::string& text : documents) {
        // The case without a file has to come first, because later rounds leave a file behind in
        // the same data root.
        if (!text.empty()) writePool("InfoLevel", text);
        LevelPool* pool = LevelPool::getInstance();
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(pool->findUnit(1), nullptr) << text;
        EXPECT_EQ(pool->findUnitByIndex(0), nullptr) << text;
        EXPECT_TRUE(ids(*pool).empty()) << text;
        // Without this the next round would get the same pool back and never read its own
        // document.
        LevelPool::destroyInstance();
    }
}

TEST_F(DataPoolTest, RecordsAreKeptInAscendingIdOrderAndTheFirstOfAnIdWins) {
    // Of seven elements five remain: 42 is no object, and the second record with id 7 loses to the
    // first. A record without a name is still kept.
    writePool("InfoLevel", R"({"other":5,"InfoLevel":[
        {"id":30,"name":"thirty"}, {"id":-12,"name":"minus"}, {"id":7,"name":"first seven"},
        {"id":0,"name":"zero"}, {"id":7,"name":"second seven"}, 42, {"id":10}]})");
    LevelPool* pool = LevelPool::getInstance();
    EXPECT_EQ(ids(*pool), (std::vector<int>{-12, 0, 7, 10, 30}));
    EXPECT_EQ(pool->findRecord(7)->name, "first seven");
    // The index is the place in id order, not in the file: -12 comes first although 30 is written
    // first.
    EXPECT_EQ(pool->findRecordByIndex(0)->name, "minus");
    EXPECT_EQ(pool->findUnitByIndex(4)->id, 30);
    EXPECT_EQ(pool->findUnitByIndex(5), nullptr);
    EXPECT_EQ(pool->findUnit(8), nullptr);
    EXPECT_EQ(pool->findUnit(-12)->idStr(), "-12");
    EXPECT_EQ(pool->findUnit(7)->idStr(), "7");
}

TEST_F(DataPoolTest, RecordsWithoutAnIntegerIdShareIdZeroAndTheFirstStays) {
    // Text, 3.0 and 4294967296, which is one past the 32-bit range, do not count as integer ids.
    // All four records therefore claim id 0, and the first one stays.
    writePool("InfoLevel", R"({"InfoLevel":[{"name":"no id"},{"id":"3","name":"text id"},
        {"id":3.0,"name":"fraction id"},{"id":4294967296,"name":"wide id"}]})");
    LevelPool* pool = LevelPool::getInstance();
    EXPECT_EQ(ids(*pool), std::vector<int>{0});
    EXPECT_EQ(pool->findRecord(0)->name, "no id");
}

TEST_F(DataPoolTest, TheEncodedFileIsPreferredOverThePlainOne) {
    writePool("InfoShop", R"({"InfoShop":[{"id":1,"title":"plain"}]})");
    writeEncodedPool("InfoShop", R"({"InfoShop":[{"id":2,"title":"encoded"}]})");
    ShopPool* pool = ShopPool::getInstance();
    // The two files are not merged: id 1 from the plain one is absent.
    EXPECT_EQ(ids(*pool), std::vector<int>{2});
    EXPECT_EQ(pool->findRecord(2)->title, "encoded");
}

TEST_F(DataPoolTest, APoolReadsItsFileOnceAndReloadsOnlyWhenAsked) {
    writePool("InfoLevel", R"({"InfoLevel":[{"id":1}]})");
    LevelPool* pool = LevelPool::getInstance();
    // The rewritten file goes unnoticed at first: getInstance returns the existing pool with its
    // old record.
    writePool("InfoLevel", R"({"InfoLevel":[{"id":2}]})");
    EXPECT_EQ(LevelPool::getInstance(), pool);
    EXPECT_EQ(ids(*pool), std::vector<int>{1});
    // Reloading works on the same pool object and replaces its records, so id 1 is gone
    // afterwards.
    pool->preloadStaticData(LevelPool::kPoolName);
    EXPECT_EQ(ids(*pool), std::vector<int>{2});
}

TEST_F(DataPoolTest, ARecordKeptByAHolderOutlivesItsPool) {
    writePool("InfoLevel", R"({"InfoLevel":[{"id":1,"name":"kept"}]})");
    InfoLevel* level = LevelPool::getInstance()->findRecord(1);
    // The pool's own hold ends with destroyInstance, so this extra reference is what keeps the
    // record readable below; release gives it back.
    level->retain();
    LevelPool::destroyInstance();
    EXPECT_EQ(level->name, "kept");
    level->release();
}

TEST_F(DataPoolTest, TheBasePoolHasNoCsvRoad) {
    DataUnits pool;
    rapidjson::Document doc(rapidjson::kObjectType);
    pool.preloadStaticDataCSV("InfoLevel");
    // The document serves as both the target object and the owner of the allocator.
    EXPECT_FALSE(pool.createJasonUnitCSV({"1", "a"}, doc, doc.GetAllocator()));
    EXPECT_EQ(pool.unitCount(), 0u);
}

}  // namespace
