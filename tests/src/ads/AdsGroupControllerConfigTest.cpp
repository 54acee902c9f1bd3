// The configuration reload: settings, server copies, scenes, groups, unit instances, placements.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/base/Log.h"
#include "engine/platform/Files.h"
#include "tests/src/support/AdsRoot.h"

namespace {

// Each test writes the four configuration texts with writeConfig, calls reloaded() to make the
// controller read them, and then checks queues, scenes, settings or units through it. Server
// copies go into the user data path before the reload, because the reload decides whether they
// replace the package. The expected instance ids follow one rule: unit id times 100, plus the
// number of earlier queues that list the unit. Files and logs must therefore be prepared before
// reloaded() runs.
class AdsConfiguration : public testsupport::AdsRoot {
protected:
    // Keeps the order of the queue and its duplicates, so tests can compare whole listings. The
    // queue must exist, as the pointer from getQueue is used unchecked.
    static std::vector<int> instancesOf(int queueId) {
        std::vector<int> ids;
        for (AdsUnit* unit : ads().getQueue(queueId)->units) ids.push_back(unit->instanceID);
        return ids;
    }
    // The stream is a temporary, so it is flushed and closed at the end of the statement and a
    // following reload finds the complete text.
    static void writeServerCopy(const char* name, const std::string& text) {
        std::ofstream(DataCoder::getInstance()->getUserDataPath() + name) << text;
    }
};

// Both members hold a version, so 3 rather than 9 shows that the first one was used and the second
// did not overwrite it.
TEST_F(AdsConfiguration, OnlyTheFirstSettingMemberIsRead) {
    writeConfig(R"({"first":{"version":3,"appID":"game","controlVersion":"7","extraArgs":"k:v"},"second":{"version":9}})",
                "", "", "");
    AdsGroupController& c = reloaded();
    EXPECT_EQ(c.getAdsSetting()->version, 3);
    EXPECT_EQ(c.getAdsSetting()->appID, "game");
    EXPECT_EQ(c.getAdsControlVersion(), 7) << "numbers may be written as decimal texts";
    EXPECT_EQ(c.getAdsSettingExtraArgs("k"), "v");
    // An unknown key gives an empty text from this variant, so callers need no separate presence
    // check.
    EXPECT_EQ(c.copyAdsSettingExtraArgs("absent"), "");
}

// The package has version 5. Server versions 5 and 6 win, 4 loses, so an equal version is enough
// for the server.
TEST_F(AdsConfiguration, ServerCopiesReplaceThePackageWhenTheirVersionIsNotLower) {
    writeConfig(R"({"s":{"version":5,"extraArgs":"from:package"}})", object({scene("package_scene", 1)}), "", "");
    writeServerCopy(AdsGroupController::kServerSceneFile, object({scene("server_scene", 2)}));
    ASSERT_TRUE(DataCoder::getInstance()->writeStringToEncodeFile(
        DataCoder::getInstance()->getUserDataPath() + AdsGroupController::kServerArgsFile, "from:server", false));
    const struct {
        int serverVersion;
        bool server;
    } cases[] = {{5, true}, {6, true}, {4, false}};
    for (const auto& c : cases) {
        // The second argument is the version compared with the package's 5. The third comes back
        // as the control version, 9, but only when the server side wins.
        ASSERT_TRUE(ads()._saveServerAdsVersion(1, c.serverVersion, 9));
        AdsGroupController& controller = reloaded();
        // Scenes, extra arguments and control version must switch together. A mix, such as server
        // scenes with package arguments, would fail one of these checks.
        EXPECT_EQ(controller.getAdsSetting()->useServerFiles, c.server) << c.serverVersion;
        EXPECT_EQ(controller.getAdsScene("server_scene") != nullptr, c.server) << c.serverVersion;
        EXPECT_EQ(controller.getAdsScene("package_scene") != nullptr, !c.server) << c.serverVersion;
        EXPECT_EQ(controller.getAdsSettingExtraArgs("from"), c.server ? "server" : "package");
        EXPECT_EQ(controller.getAdsControlVersion(), c.server ? 9 : 0);
    }
}

// The bytes are little-endian 32-bit numbers: 1,0,0,0 is need 1 and 2,0,0,0 is version 2. Version
// 2 is not lower than the package's 0, so the server side wins, and its absent control number
// gives 0 instead of the package's 4.
TEST_F(AdsConfiguration, ShortVersionCopiesCountMissingNumbersAsZero) {
    writeConfig(R"({"s":{"version":0,"controlVersion":4}})", "", "", "");
    // Eight bytes: need and version; no control.
    const unsigned char bytes[8] = {1, 0, 0, 0, 2, 0, 0, 0};
    ASSERT_TRUE(DataCoder::getInstance()->writeDataToEncodeBinFile(
        DataCoder::getInstance()->getUserDataPath() + AdsGroupController::kServerSettingFile, bytes, 8, false, true));
    AdsGroupController& c = reloaded();
    EXPECT_TRUE(c.getAdsSetting()->useServerFiles);
    EXPECT_EQ(c.getAdsSetting()->versionNeed, 1);
    EXPECT_EQ(c.getAdsSetting()->version, 2);
    EXPECT_EQ(c.getAdsControlVersion(), 0);
}

// The first reload stores a good setting. The second meets text that cannot be parsed and has to
// leave that setting in place instead of clearing it.
TEST_F(AdsConfiguration, ASettingFileThatIsNotJsonKeepsTheSettingAndIgnoresTheServerCopies) {
    writeConfig(R"({"s":{"version":2,"appID":"kept"}})", object({scene("package_scene", 1)}), "", "");
    reloaded();
    // Version 8 beats the package's 2, so useServerFiles would turn true if the server version
    // were still compared after the parse failure.
    ASSERT_TRUE(ads()._saveServerAdsVersion(0, 8, 0));
    writeConfig("{not json", "", "", "");
    AdsGroupController& c = reloaded();
    EXPECT_EQ(c.getAdsSetting()->appID, "kept");
    EXPECT_FALSE(c.getAdsSetting()->useServerFiles);
    EXPECT_NE(c.getAdsScene("package_scene"), nullptr);
}

// Unit 10 is listed by two queues and gets one instance in each: 10 x 100 + 0 = 1000 for queue 1
// and 1001 for queue 2. Unit 12 first appears in queue 2, so it starts at 1200.
TEST_F(AdsConfiguration, UnitInstancesAreNumberedPerQueueThatListsTheUnit) {
    writeConfig("{}", object({scene("a", 1), scene("b", 2)}),
                object({group(1, 1, "10|11"), group(2, 1, "10|12|10|99")}),
                object({unit(10, 1, "p10"), unit(11, 1, "p11"), unit(12, 1, "p12")}));
    AdsGroupController& c = reloaded();
    EXPECT_EQ(instancesOf(1), (std::vector<int>{1000, 1100}));
    // The second 10 in the same order reuses 1001 and does not take 1002. The queue holds the same
    // instance twice.
    EXPECT_EQ(instancesOf(2), (std::vector<int>{1001, 1200, 1001})) << "99 has no record and is skipped";
    EXPECT_EQ(unitOf(1001).queueID, 2);
    EXPECT_EQ(unitOf(1000).queueID, 1);
    EXPECT_EQ(unitOf(1001).name, "unit10");
    // The placement index visits the most recently indexed (highest instance id) first.
    const std::vector<AdsUnit*>& p10 = c.getPlacementUnits("p10");
    // Two entries, not three: the instance that queue 2 lists twice is indexed once.
    ASSERT_EQ(p10.size(), 2u);
    EXPECT_EQ(p10[0]->instanceID, 1001);
    EXPECT_EQ(p10[1]->instanceID, 1000);
}

// A dash stands for no units at all, while an empty piece reads as unit id 0. "|5" therefore has
// two pieces, 0 and 5. Queue 2 takes instance 0 of unit 0, which leaves 1 for queue 3.
TEST_F(AdsConfiguration, OrdersDashAndEmpty) {
    writeConfig("{}", "", object({group(1, 1, "-"), group(2, 1, ""), group(3, 1, "|5")}),
                object({unit(0, 1, "p0"), unit(5, 1, "p5")}));
    reloaded();
    EXPECT_TRUE(instancesOf(1).empty());
    EXPECT_EQ(instancesOf(2), (std::vector<int>{0})) << "an empty order lists unit id 0";
    EXPECT_EQ(instancesOf(3), (std::vector<int>{1, 500}));
}

// 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits. Unit 1 has a record, so such a cut
// would show up as a wrong instance in queue 1. -2147483649 is one below the smallest int, whereas
// 2147483647 is the largest and still parses.
TEST_F(AdsConfiguration, AnOrderPieceOutsideTheIntRangeIsSkippedWithALogLine) {
    writeConfig("{}", "", object({group(1, 1, "4294967297|7"), group(2, 1, "-2147483649|1|2147483647")}),
                object({unit(1, 1, "p1"), unit(7, 1, "p7")}));
    brisk::LogCapture log;
    reloaded();
    EXPECT_EQ(instancesOf(1), (std::vector<int>{700})) << "4294967297 names no unit, not unit 1";
    EXPECT_EQ(instancesOf(2), (std::vector<int>{100})) << "2147483647 is an id without a record";
    EXPECT_TRUE(log.contains("\"4294967297\"")) << log.text();
    EXPECT_TRUE(log.contains("\"-2147483649\"")) << log.text();
}

// Negative, zero and absent sizes all end as 1, and the text "4" is accepted as a number.
TEST_F(AdsConfiguration, SubQueueSizesBelowOneBecomeOne) {
    writeConfig("{}", "",
                object({group(1, 1, "1", "\"subQueue\":-3"), group(2, 1, "1", "\"subQueue\":0"), group(3, 1, "1"),
                        group(4, 1, "1", "\"subQueue\":\"4\"")}),
                object({unit(1, 1, "p1")}));
    reloaded();
    for (int id : {1, 2, 3}) EXPECT_EQ(ads().getQueue(id)->subQueue, 1) << id;
    EXPECT_EQ(ads().getQueue(4)->subQueue, 4);
    // With its only unit not ready, the queue has nothing to stop at early and isReady has to get
    // through the whole order.
    setJavaReady("p1", false);
    EXPECT_FALSE(ads().getQueue(1)->isReady(3)) << "the ready walk ends";
}

// A unit owns 100 instance ids, the last two digits. Unit 7 fills 700 to 799 with queues 1 to 100,
// and a further one would run into unit 8's range.
TEST_F(AdsConfiguration, ListingsWithoutAFreeInstanceIdAreSkipped) {
    std::vector<std::string> groups;
    for (int q = 1; q <= 101; ++q) groups.push_back(group(q, 1, "7"));
    // 30000000 x 100 is 3000000000, above the int limit of 2147483647. Unit 8 follows in the same
    // order to show that one skipped listing does not end the queue.
    groups.push_back(group(200, 1, "30000000|8"));
    writeConfig("{}", "", object(groups), object({unit(7, 1, "p7"), unit(8, 1, "p8"), unit(30000000, 1, "huge")}));
    brisk::LogCapture log;
    reloaded();
    EXPECT_EQ(instancesOf(100), (std::vector<int>{799}));
    EXPECT_TRUE(instancesOf(101).empty()) << "a 101st queue would take 800, unit 8's first id";
    EXPECT_EQ(instancesOf(200), (std::vector<int>{800})) << "30000000 x 100 does not fit 32 bits";
    EXPECT_EQ(unitOf(800).name, "unit8");
    EXPECT_TRUE(log.contains("unit 7 in queue 101 skipped"));
    EXPECT_TRUE(log.contains("unit 30000000 in queue 200 skipped"));
}

TEST_F(AdsConfiguration, InitUnitsAreOnePerPlatformAndTypeOfTheScenesQueues) {
    // Writes the unit record by hand because these cases need a platform of their own for each
    // unit.
    auto on = [](int id, int platform, int type) {
        return "\"u" + std::to_string(id) + "\":{\"id\":" + std::to_string(id) + ",\"platform\":" +
               std::to_string(platform) + ",\"type\":" + std::to_string(type) + ",\"placementID\":\"p" +
               std::to_string(id) + "\"}";
    };
    // Scene "a" names queue 2 before "b" names queue 1, and "none" and "lost" lead to no queue.
    // Units 1 and 4 share platform 3 and type 1, so just one of them may appear. Units 5 and 6
    // have pairs found nowhere else, so either would be noticed if its queue were counted.
    writeConfig("{}", object({scene("a", 2), scene("b", 1), scene("none", 0), scene("off", 3), scene("lost", 9)}),
                object({group(1, 1, "1|2"), group(2, 2, "3|4"), group(3, 0, "5"), group(4, 1, "6")}),
                object({on(1, 3, 1), on(2, 3, 2), on(3, 1, 1), on(4, 3, 1), on(5, 0, 1), on(6, 0, 2)}));
    std::vector<int> ids;
    for (AdsUnit* u : reloaded().getInitUnits()) ids.push_back(u->instanceID);
    // Platform 1 type 1 (unit 3), platform 3 type 1 (unit 1, filed first), platform 3 type 2 (unit 2);
    // queue 3 is disabled and queue 4 serves no scene.
    EXPECT_EQ(ids, (std::vector<int>{300, 100, 200}));
}

}  // namespace

namespace {

TEST_F(AdsConfiguration, TheSamplePackageHoldsAQueueOfEachType) {
    // Points the file search at the built sample package, so the reload reads that instead of
    // texts written by a test.
    brisk::Files::shared().setSearchPaths({std::string(TEST_BINARY_DIR) + "/package/"});
    AdsGroupController& c = reloaded();
    std::set<int> types;
    for (const char* scene : {"video_main", "level_finish", "home_native", "switched_off"}) {
        ASSERT_NE(c.getAdsScene(scene), nullptr) << scene;
        AdsQueue* queue = c.getQueue(c.getAdsScene(scene)->queueID);
        ASSERT_NE(queue, nullptr) << scene;
        EXPECT_GT(queue->getUnitsCount(), 0) << scene;
        types.insert(queue->type);
    }
    // Four scenes must yield four different types, so no two of them may share one.
    EXPECT_EQ(types, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(c.getAdsSettingExtraArgs("reward_scene"), "video_main");
    EXPECT_FALSE(c.getInitUnits().empty());
}

}  // namespace
