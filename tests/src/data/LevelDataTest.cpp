/*
 * Checks how the level document is loaded, changed by play and saved again. Tests put JSON in a
 * save or table file, let levels() load it on first use, act on it and compare the fields in
 * memory or the saved text. Documents and tables stay loaded, so a test that replaces a file
 * already read must first drop the old state with reloadDocuments or destroyPools. The milestone
 * test also reads the calls recorded by the test host, which come from report threads.
 */
#include "data/LevelData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/InfoLevel.h"
#include "data/LevelPlayData.h"
#include "data/LevelPool.h"
#include "data/LevelSPool.h"
#include "platform/SdkStatisticsAndroid.h"
#include "tests/host/HostTestSupport.h"
#include "tests/src/support/SaveDocumentsRoot.h"

namespace {

using testsupport::parseJson;

class LevelDataTest : public testsupport::SaveDocumentsRoot {
protected:
    // Normal levels 1001-1004 (1001 flagged "unlock" when asked) and skin levels needing 1, 2 and 3.
    void writeLevelTables(bool firstUnlocked) {
        // The rows run from 1004 down to 1001, so the unlock test, which expects 1002 to open
        // after 1001, also shows that ids and not file order decide.
        writePool("InfoLevel", std::string(R"({"InfoLevel":[{"id":1004},{"id":1003},{"id":1002},{"id":1001,"unlock":)") +
                                   (firstUnlocked ? "1" : "0") + "}]}");
        writePool("InfoLevelS", R"({"InfoLevelS":[{"id":2001,"needClear":1},{"id":2002,"needClear":2},)"
                                R"({"id":2003,"needClear":3}]})");
    }
    // Ids come from the records in memory and not from the tables, normal levels before skin
    // levels. The tests compare with ascending lists, so both maps must iterate by id.
    std::vector<int> openLevels() {
        std::vector<int> open;
        for (const auto& entry : levels().levels)
            if (entry.second->unlocked) open.push_back(entry.first);
        for (const auto& entry : levels().levelsSkin)
            if (entry.second->unlocked) open.push_back(entry.first);
        return open;
    }
    static std::vector<std::string> milestones(const std::string& prefix) {
        // Reports still in flight would be missing from the recorded calls. ASSERT cannot be used
        // in a function that returns a value, so after a timeout the failure is noted and the
        // search still runs.
        EXPECT_TRUE(brisk::hosttest::runFramesUntil([] { return SdkStatisticsAndroid::reportsInFlight() == 0; }));
        std::vector<std::string> found;
        // Arguments are recorded as JSON array text, so the event name follows a bracket and a
        // quote. The prefix has no closing quote: total_enter_ finds both total_enter_1 and
        // total_enter_2.
        for (const auto& call : brisk::hosttest::callsOf("StatisticsManager", "logEvent"))
            if (call.args.rfind("[\"" + prefix, 0) == 0) found.push_back(call.args);
        return found;
    }
};

TEST_F(LevelDataTest, ANewPlayersExactDocument) {
    levels().saveData();
    // Comparing the whole text pins the member order and the defaults as well as the values.
    EXPECT_EQ(readSave("Level"), R"({"dataVersion":1,"firstPlaySeconds":)" + std::to_string(kNoon) +
                                     R"(,"lastPlay":0,"levels":[],"levelsSkin":[],"events":[],"enteredIds":[],"clearedIds":[]})");
}

TEST_F(LevelDataTest, TheVersionRuleOpensOldDocumentsAtPositionTwo) {
    const struct {
        const char* json;
        int lastPlay;
    } cases[] = {
        {R"({"lastPlay":7})", 2},
        {R"({"dataVersion":0,"lastPlay":7})", 2},
        {R"({"dataVersion":-3,"lastPlay":7})", 2},
        {R"({"dataVersion":"1","lastPlay":7})", 2},
        {R"({"dataVersion":1,"lastPlay":7})", 7},
        {R"({"dataVersion":4,"lastPlay":7})", 7},
    };
    // Each row stores position 7, so a 2 can only come from the version rule. A missing, zero,
    // negative or text version triggers it, while 1 and the higher 4 keep the 7.
    for (const auto& c : cases) {
        writeSave("Level", c.json);
        // Without this, later rows would be checked against the document loaded for an earlier
        // one.
        reloadDocuments();
        EXPECT_EQ(levels().lastPlay, c.lastPlay) << c.json;
        EXPECT_GE(levels().dataVersion, 1) << c.json;
        EXPECT_EQ(levels().firstPlaySeconds, 0) << "no firstPlaySeconds: seconds count from the epoch";
    }
}

TEST_F(LevelDataTest, LoadingTakesRecordsAndListsByType) {
    writeSave("Level", R"({"dataVersion":1,"firstPlaySeconds":100,"levels":[{"id":1003,"progress":10},7,)"
                       R"({"id":1003,"progress":60},{"id":9999}],"levelsSkin":{"id":2001},"events":["a",1,"b"],)"
                       R"("enteredIds":[1003,"1004",1003,2.5],"clearedIds":[]})");
    // The two are 1003 and 9999; the bare 7 is skipped. Below, levelsSkin stays empty because it
    // holds an object instead of an array, and enteredIds drops the text and 2.5 but keeps the
    // repeated 1003.
    EXPECT_EQ(levels().levels.size(), 2u);
    EXPECT_EQ(levels().levels.at(1003)->progress, 60) << "the later record of an id wins";
    EXPECT_EQ(levels().levels.count(9999), 1u) << "records of ids not in the table stay";
    EXPECT_TRUE(levels().levelsSkin.empty());
    EXPECT_EQ(levels().events, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(levels().enteredIds, (std::vector<std::int32_t>{1003, 1003}));
}

TEST_F(LevelDataTest, LookUpsCreateRecordsThatTheNextSaveWrites) {
    writeLevelTables(false);
    LevelPlayData* record = levels().getLevelData(1002);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->fastTime.getValue(), -1);
    EXPECT_EQ(levels().getLevelData(1002), record);
    // A null row gives null and leaves no record behind: the save below holds just 1001 and 1002.
    EXPECT_EQ(levels().getLevelData(static_cast<const InfoLevel*>(nullptr)), nullptr);
    // The kind of the table row picks the map, so a skin row leads to the same record as
    // getLevelDataSkin.
    EXPECT_EQ(levels().getLevelData(LevelSPool::getInstance()->findRecord(2001)), levels().getLevelDataSkin(2001));
    EXPECT_EQ(levels().getLevelData(LevelPool::getInstance()->findRecord(1001)), levels().getLevelData(1001));
    levels().saveData();
    const rapidjson::Document saved = parseJson(readSave("Level"));
    EXPECT_EQ(saved["levels"].Size(), 2u);
    // 1002 was looked up before 1001 yet is written second, so records are saved in id order.
    EXPECT_EQ(saved["levels"][1]["id"].GetInt(), 1002);
    EXPECT_EQ(saved["levelsSkin"][0]["id"].GetInt(), 2001);
}

TEST_F(LevelDataTest, OpenLevelsFollowFlagsAndClearedCounts) {
    writeLevelTables(false);
    levels().updateLevelUnlock();
    EXPECT_TRUE(openLevels().empty()) << "no flag, nothing cleared: nothing opens";

    // Both the records and the tables are dropped, so that the flagged table written next is the
    // one read.
    reloadDocuments();
    destroyPools();
    writeLevelTables(true);
    levels().updateLevelUnlock();
    EXPECT_EQ(openLevels(), (std::vector<int>{1001, 2001})) << "one open level opens the skin level needing one";

    levels().getLevelData(1001)->progress = 100;
    levels().updateLevelUnlock();
    EXPECT_EQ(openLevels(), (std::vector<int>{1001, 1002, 2001, 2002}));

    levels().getLevelData(1003)->progress = 100;  // a level cleared out of order still counts one
    levels().updateLevelUnlock();
    // With 1001 and 1003 cleared, the count of two opens normal levels up to the third. The
    // position of the cleared level does not matter, so 1004 stays closed.
    EXPECT_EQ(openLevels(), (std::vector<int>{1001, 1002, 1003, 2001, 2002, 2003}));
}

TEST_F(LevelDataTest, FullCollectionsCountNormalLevelsOnly) {
    levels().getLevelData(1001)->collectCurrent = 3;
    levels().getLevelData(1001)->collectMax = 3;
    levels().getLevelData(1002)->collectMax = 3;  // 0 of 3
    levels().getLevelData(1003);                  // 0 of 0 is no full collection
    levels().getLevelData(9999)->collectCurrent = 2;
    levels().getLevelData(9999)->collectMax = 2;
    levels().getLevelDataSkin(2001)->collectCurrent = 1;
    levels().getLevelDataSkin(2001)->collectMax = 1;
    // Counted are 1001 with 3 of 3 and 9999 with 2 of 2; the full skin level 2001 is left out.
    EXPECT_EQ(levels().getFullCollectionNumber(), 2);
}

TEST_F(LevelDataTest, MilestonesGoOncePerNewLevelWithSecondsSinceTheFirstStart) {
    brisk::hosttest::startTestHost();
    levels();  // the player's history starts now
    // The document must be loaded before the clock moves, or its first start would be kNoon + 90
    // and the reports would not say 90.
    setSeconds(kNoon + 90);
    const std::size_t before = milestones("total_enter_").size();
    levels().manageEnteredLevel(1003);
    // Entering 1003 again sends nothing, so 1004 is the second new level and brings total_enter_2.
    levels().manageEnteredLevel(1003);
    levels().manageEnteredLevel(1004);
    auto sent = milestones("total_enter_");
    ASSERT_EQ(sent.size(), before + 2);
    // Report threads race for the analytics lock: the two may arrive in either order.
    std::sort(sent.begin() + static_cast<long>(before), sent.end());
    EXPECT_EQ(sent[before], R"(["total_enter_1",{"secGlobal":"90"},90])");
    EXPECT_EQ(sent[before + 1], R"(["total_enter_2",{"secGlobal":"90"},90])");
    EXPECT_EQ(levels().enteredIds, (std::vector<std::int32_t>{1003, 1004}));

    // A milestone already sent (an earlier document) is not sent again, though the id is recorded.
    levels().events.push_back("total_clear_1");
    // As the first cleared id, 1003 would bring total_clear_1, but that name is already in events.
    levels().manageClearedLevel(1003);
    EXPECT_EQ(levels().clearedIds, std::vector<std::int32_t>{1003});
    levels().manageClearedLevel(1004);
    const auto cleared = milestones("total_clear_");
    ASSERT_FALSE(cleared.empty());
    EXPECT_EQ(cleared.back(), R"(["total_clear_2",{"secGlobal":"90"},90])");
    EXPECT_EQ(std::count(levels().events.begin(), levels().events.end(), "total_clear_1"), 1);
}

}  // namespace
