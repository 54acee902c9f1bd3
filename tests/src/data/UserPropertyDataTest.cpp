/*
 * Checks the player's save document: what a new player gets, what survives saving, and what
 * loading itself changes. A test writes the save text first, or changes player(), calls saveData()
 * and then reloadDocuments(), so that the next player() reads the file as a new start would.
 * Loading does more than parse: it grants a finished ball wait, runs the daily refill and resets
 * unfinished skin videos, so its result depends on the clock and the skin records. Both must be
 * set before player() loads.
 */
#include "data/UserPropertyData.h"

#include <gtest/gtest.h>

#include <climits>

#include <string>
#include <vector>

#include "data/InfoShop.h"
#include "data/ShopPool.h"
#include "tests/src/support/SaveDocumentsRoot.h"

namespace {

using testsupport::parseJson;

// Compared as whole text, so member order and spacing count as much as the values. Other tests
// start from these numbers too: 10 hearts plus a grant of 3 must give 13.
constexpr const char* kNewPlayer =
    R"({"first_launch_day":20000,"fb_log_launch_day":0,"fb_log_day_count":0,"fb_log_daily_video":0,)"
    R"("fb_log_total_levels":0,"firstPlay":1,"rateRaward":1,"ball_recovery_ms":0,"free_reward_day":0,)"
    R"("selectedSkin":5000,"ball":10,"heart":10,"shield":0,"key":0,"freeHeart":5,"freeShield":5,)"
    R"("checkedSkins":[5000],"unlockedSkins":[],"opendChests":[],"skinVideos":[]})";

class UserPropertyDataTest : public testsupport::SaveDocumentsRoot {
protected:
    void SetUp() override {
        SaveDocumentsRoot::SetUp();
        // 5000 is the default skin; 5001 unlocks by 4 full collections or 3 videos; 5002 by 4 collections
        // only; 5003 is won by its skin level.
        writeSkins(R"({"id":5000,"tag":"base"},{"id":5001,"tag":"fire","full_collection":4,"ads_collection":3},)"
                   R"({"id":5002,"full_collection":4},{"id":5003,"type":1,"ads_collection":1})");
    }
    // Marks levels from 1001 upwards as 2 of 2 collected. Calls overlap instead of adding up:
    // collectFully(3) and then collectFully(4) leave four full levels, not seven.
    void collectFully(int levelCount) {
        for (int i = 0; i < levelCount; ++i) {
            levels().getLevelData(1001 + i)->collectCurrent = 2;
            levels().getLevelData(1001 + i)->collectMax = 2;
        }
    }
    static std::int64_t ms(std::int64_t seconds) { return seconds * 1000; }
};

TEST_F(UserPropertyDataTest, ANewPlayersExactDocumentIsWrittenOnlyWhenSaved) {
    EXPECT_EQ(written(player()), kNewPlayer);
    EXPECT_EQ(readSave("Property"), "");
    player().saveData();
    EXPECT_EQ(readSave("Property"), kNewPlayer);
    // The next start is a later refill day than 0: the refill runs.
    reloadDocuments();
    EXPECT_EQ(player().free_reward_day, kDay);
}

TEST_F(UserPropertyDataTest, TheDailyRefillRunsOnceOnALaterDay) {
    // The refill lifts balls to at least 5: 3 becomes 5, 12 stays 12, and -1 stays because it
    // stands for unlimited, not for a small count. Free hearts return to 5 and opened chests are
    // forgotten.
    const struct {
        std::int64_t day;
        int balls;
        int ballsAfter;
        int freeHeartAfter;
        std::size_t chestsAfter;
    } cases[] = {
        {kDay, 3, 3, 1, 2},          // same day as the last refill: as saved
        {kDay + 1, 3, 5, 5, 0},
        {kDay + 1, 0, 5, 5, 0},
        {kDay + 1, 12, 12, 5, 0},
        {kDay + 1, -1, -1, 5, 0},    // unlimited stays
    };
    for (const auto& c : cases) {
        // The previous round may have left the clock on the next day, so it goes back before the
        // values are set and saved as of kDay.
        setSeconds(kNoon);
        reloadDocuments();
        player().free_reward_day = kDay;
        player().ball.setValue(c.balls);
        player().freeHeart.setValue(1);
        player().freeShield.setValue(0);
        player().openChest(7);
        player().openChest(9);
        player().saveData();
        // Ten seconds into the day: for kDay + 1 less than 24 hours have passed since kNoon, so
        // the refill must go by the day number and not by elapsed time.
        setSeconds(c.day * 86400 + 10);
        reloadDocuments();
        EXPECT_EQ(player().ball.getValue(), c.ballsAfter) << c.day << "/" << c.balls;
        EXPECT_EQ(player().freeHeart.getValue(), c.freeHeartAfter) << c.day << "/" << c.balls;
        EXPECT_EQ(player().freeShield.getValue(), c.day > kDay ? 5 : 0);
        EXPECT_EQ(player().opendChests.size(), c.chestsAfter);
        EXPECT_EQ(player().free_reward_day, c.day);
    }
}

TEST_F(UserPropertyDataTest, MembersAreTakenOnlyWithTheirTypes) {
    // free_reward_day matches the test clock's day, so no refill hides the loaded values; with
    // one, ball would end at 5 instead of 0. RapidJSON parses 2.0 as a double, so heart is not
    // taken as an integer.
    writeSave("Property", R"({"free_reward_day":20000,"firstPlay":7,"rateRaward":false,"ball":"4","heart":2.0,)"
                          R"("key":3,"checkedSkins":[5001,"x",5001],"opendChests":{},"selectedSkin":123)"
                          R"(,"skinVideos":[{"skinId":5001,"videoTimes":3},{"skinId":5001,"videoTimes":1},7,{"videoTimes":2}]})");
    EXPECT_TRUE(player().firstPlay);
    EXPECT_TRUE(player().rateRaward) << "a JSON boolean is no integer: the construction value stays";
    EXPECT_EQ(player().ball.getValue(), 0) << "construction values, not the new player's";
    EXPECT_EQ(player().heart.getValue(), 0);
    EXPECT_EQ(player().key.getValue(), 3);
    EXPECT_EQ(player().checkedSkins, (std::vector<std::int32_t>{5001, 5001}));
    EXPECT_TRUE(player().opendChests.empty());
    EXPECT_EQ(player().selectedSkin, 123) << "not validated on load";
    EXPECT_EQ(player().getWatchedSkinVideo(5001), 3) << "the first entry of a skin wins";
    EXPECT_EQ(player().getWatchedSkinVideo(0), 2);
    player().fixSelectedSkin();
    EXPECT_EQ(player().selectedSkin, 5000);
}

TEST_F(UserPropertyDataTest, UnfinishedSkinVideosStartAgainAtTheNextStart) {
    // An entry goes back to 0 if its skin has a record that asks for more videos than were
    // watched. The reset entry stays in the list with 0 instead of being removed.
    writeSave("Property", R"({"free_reward_day":20000,"skinVideos":[{"skinId":5003,"videoTimes":2},)"
                          R"({"skinId":5001,"videoTimes":2},{"skinId":7777,"videoTimes":2},{"skinId":5000,"videoTimes":2}]})");
    EXPECT_EQ(player().getWatchedSkinVideo(5001), 0) << "2 of 3";
    EXPECT_EQ(player().getWatchedSkinVideo(5003), 2) << "reached its 1";
    EXPECT_EQ(player().getWatchedSkinVideo(7777), 2) << "no record";
    EXPECT_EQ(player().getWatchedSkinVideo(5000), 2) << "needs none";
    player().saveData();
    EXPECT_NE(readSave("Property").find(R"("skinVideos":[{"skinId":5000,"videoTimes":2},{"skinId":5001,"videoTimes":0},)"
                                        R"({"skinId":5003,"videoTimes":2},{"skinId":7777,"videoTimes":2}])"),
              std::string::npos)
        << "sorted by skin id";
}

TEST_F(UserPropertyDataTest, ItemsAreGrantedByKindWithUnlimitedCounters) {
    // A negative amount sets the counter to -1, and a counter at -1 ignores later grants. Sums
    // stop at INT_MAX, since wrapping would give a negative count that reads as unlimited: INT_MAX
    // - 1 plus 5 gives INT_MAX.
    const struct {
        int type;
        int start;
        int amount;
        int after;
    } cases[] = {{0, 4, 3, 7}, {2, 4, -1, -1}, {0, -1, 5, -1}, {1, 0, 2, 2}, {5, 1, 1, 2}, {5, -1, -1, -1},
                 // A counted item never turns unlimited: grants stop at the largest value.
                 {0, INT_MAX, 1, INT_MAX}, {2, INT_MAX - 1, 5, INT_MAX}, {1, 1, INT_MAX, INT_MAX}, {5, INT_MAX, INT_MAX, INT_MAX}};
    for (const auto& c : cases) {
        // Mirrors addItem's numbering: 0 ball, 1 heart, 2 shield, 5 key. The table uses no other
        // kinds, so the last branch is the key.
        SafeInt* counter = c.type == 0 ? &player().ball : c.type == 1 ? &player().heart
                         : c.type == 2 ? &player().shield : &player().key;
        counter->setValue(c.start);
        player().addItem(c.type, c.amount);
        EXPECT_EQ(counter->getValue(), c.after) << c.type << " " << c.start << "+" << c.amount;
    }
    const std::string before = written(player());
    player().addItem(7, 1);
    player().addItem(3, 1);
    EXPECT_EQ(written(player()), before);
}

// The shop's road: each row of kind 1 grants its number of items of its kind.
TEST_F(UserPropertyDataTest, ShopRowsGrantTheirItemsIncludingUnlimitedOnes) {
    // The 2.5 row reads as a count of 0 and grants no balls. Kind 9 reaches addItem as an unknown
    // kind and leaves the four counters alone.
    writePool("InfoShop", R"({"InfoShop":[{"id":30,"type":1,"itemType":5,"itemNumber":2},)"
                          R"({"id":10,"type":1,"itemType":1,"itemNumber":3},{"id":20,"type":1,"itemType":2,"itemNumber":-1},)"
                          R"({"id":40,"type":1,"itemType":0,"itemNumber":2.5},{"id":50,"type":1,"itemType":9,"itemNumber":4}]})");
    std::vector<int> rows;
    ShopPool::getInstance()->getAllUnitId(rows);
    for (int id : rows) {
        const InfoShop* row = ShopPool::getInstance()->findRecord(id);
        player().addItem(row->itemType, row->itemNumber.getValue());
    }
    EXPECT_EQ(player().heart.getValue(), 13);
    EXPECT_EQ(player().shield.getValue(), -1) << "a negative grant makes the counter unlimited";
    EXPECT_EQ(player().key.getValue(), 2);
    EXPECT_EQ(player().ball.getValue(), 10) << "2.5 is no item count";
    for (int id : rows) player().addItem(ShopPool::getInstance()->findRecord(id)->itemType, 1);
    EXPECT_EQ(player().shield.getValue(), -1) << "unlimited stays";
    EXPECT_EQ(player().heart.getValue(), 14);
}

TEST_F(UserPropertyDataTest, TheBallRecoveryTimerGrantsTwoBallsAfter120Seconds) {
    const std::int64_t start = ms(kNoon);
    player().ball.setValue(1);
    // The field holds just the low 32 bits of the millisecond clock, so it can be negative and has
    // meaning only as a difference from the current time.
    player().ball_recovery_ms = static_cast<std::int32_t>(start & 0xffffffff);
    // -1 means that no wait is running: with a ball in hand the stamp is ignored.
    EXPECT_EQ(player().getRestBallTime(), -1.0f);

    player().ball.setValue(0);
    setMilliseconds(start + ms(30));
    EXPECT_NEAR(player().getRestBallTime(), 90.0f, 0.01f);
    setMilliseconds(start + ms(120) - 1);
    EXPECT_NEAR(player().getRestBallTime(), 0.0f, 0.01f);
    EXPECT_EQ(player().ball.getValue(), 0) << "not yet over";
    EXPECT_EQ(readSave("Property"), "");
    // Asking for the time is what pays out: past 120 seconds this call adds two balls, clears the
    // stamp and saves.
    setMilliseconds(start + ms(121));
    EXPECT_NEAR(player().getRestBallTime(), -1.0f, 0.01f);
    EXPECT_EQ(player().ball.getValue(), 2);
    EXPECT_EQ(player().ball_recovery_ms, 0);
    EXPECT_EQ(parseJson(readSave("Property"))["ball"].GetInt(), 2) << "the grant saves";
    EXPECT_EQ(player().getRestBallTime(), -1.0f);
}

TEST_F(UserPropertyDataTest, AFinishedWaitIsGrantedWhileLoadingBeforeTheRefill) {
    // The wall clock's millisecond count cut to 32 bits wraps; a wait across the wrap still counts right.
    const std::int64_t start = (std::int64_t{1} << 32) * 400 - ms(50);
    // The day is that of the start, so no refill is due. The two balls come from the wait alone; a
    // refill would have left 5.
    writeSave("Property", R"({"free_reward_day":)" + std::to_string(start / 1000 / 86400) +
                              R"(,"ball":0,"ball_recovery_ms":)" + std::to_string(static_cast<std::int32_t>(start)) + "}");
    setMilliseconds(start + ms(200));
    EXPECT_EQ(player().ball.getValue(), 2);
    EXPECT_EQ(player().ball_recovery_ms, 0);
    EXPECT_EQ(parseJson(readSave("Property"))["ball"].GetInt(), 2);
}

TEST_F(UserPropertyDataTest, SkinsUnlockByCollectionsVideosOrTheirSkinLevel) {
    EXPECT_TRUE(player().isSkinUnlocked(5000));
    EXPECT_FALSE(player().isSkinUnlocked(5001));
    EXPECT_FALSE(player().isSkinUnlocked(5002));
    EXPECT_FALSE(player().isSkinUnlocked(4242)) << "no record";

    player().watchSkinVideo(5001);
    player().watchSkinVideo(5001);
    EXPECT_FALSE(player().isSkinUnlocked(5001));
    player().watchSkinVideo(5001);
    EXPECT_TRUE(player().isSkinUnlocked(5001)) << "3 videos";
    EXPECT_EQ(player().getWatchedSkinVideo(5001), 3);
    EXPECT_NE(readSave("Property").find(R"({"skinId":5001,"videoTimes":3})"), std::string::npos) << "videos save";

    collectFully(3);
    EXPECT_FALSE(player().isSkinUnlocked(5002));
    collectFully(4);
    EXPECT_TRUE(player().isSkinUnlocked(5002)) << "4 full collections";

    // One video meets 5003's ads_collection of 1 and four collections are already full, yet its
    // type 1 makes it wait for unlockSkin().
    player().watchSkinVideo(5003);
    EXPECT_FALSE(player().isSkinUnlocked(5003)) << "a skin-level skin ignores videos and collections";
    player().unlockSkin(5003);
    player().unlockSkin(5003);
    EXPECT_TRUE(player().isSkinUnlocked(5003));
    EXPECT_EQ(player().unlockedSkins, std::vector<std::int32_t>{5003});
    // unlockSkin() accepts an id that has no record, so isSkinUnlocked() has to look for the
    // record as well as the list entry.
    player().unlockSkin(4242);
    EXPECT_FALSE(player().isSkinUnlocked(4242)) << "listed but without a record";

    player().selectedSkin = 5002;
    player().fixSelectedSkin();
    EXPECT_EQ(player().selectedSkin, 5002);
}

TEST_F(UserPropertyDataTest, NewSkinsAreThoseUnlockedByTheirRuleAndNotLookedAt) {
    // 5003's own rule passes (no collections needed): the skin-level test is not made here.
    EXPECT_TRUE(player().haveNewSkin());
    player().checkSkin(5003);
    player().checkSkin(5003);
    EXPECT_FALSE(player().haveNewSkin());
    EXPECT_EQ(player().checkedSkins, (std::vector<std::int32_t>{5000, 5003}));
    // Four collections unlock 5001 and 5002 together, so both must be checked before haveNewSkin()
    // turns false again.
    collectFully(4);
    EXPECT_TRUE(player().haveNewSkin());
    player().checkSkin(5001);
    player().checkSkin(5002);
    EXPECT_FALSE(player().haveNewSkin());
}

TEST_F(UserPropertyDataTest, ChestsAreRecordedPerDay) {
    player().openChest(7);
    player().openChest(7);
    EXPECT_EQ(player().getOpendChestNumber(), 2);
    EXPECT_TRUE(player().isOpendChest(7));
    EXPECT_FALSE(player().isOpendChest(8));
    // A new player's free_reward_day is 0. Without today's day in the save, the reload would run
    // the refill and forget the chests.
    player().free_reward_day = kDay;
    player().saveData();
    reloadDocuments();
    EXPECT_TRUE(player().isOpendChest(7));
    setSeconds(kNoon + 86400);
    reloadDocuments();
    EXPECT_FALSE(player().isOpendChest(7));
    EXPECT_EQ(player().getOpendChestNumber(), 0);
}

TEST_F(UserPropertyDataTest, PlayDaysCountOncePerDayAndRestartTheDailyVideos) {
    player().facebookLogDayCount();
    EXPECT_EQ(player().fb_log_day_count, 1);
    EXPECT_EQ(parseJson(readSave("Property"))["fb_log_day_count"].GetInt(), 1);
    player().facebookLogDailyVideo();
    player().facebookLogDailyVideo();
    EXPECT_EQ(parseJson(readSave("Property"))["fb_log_daily_video"].GetInt(), 2);
    player().fb_log_day_count = 40;  // not saved: a second call today must not save
    player().facebookLogDayCount();
    EXPECT_EQ(player().fb_log_day_count, 40);
    EXPECT_EQ(parseJson(readSave("Property"))["fb_log_day_count"].GetInt(), 1);
    // On the next day the count goes on from the value in memory, 40 to 41, and the daily videos
    // fall from 2 to 0.
    setSeconds(kNoon + 86400);
    player().facebookLogDayCount();
    EXPECT_EQ(player().fb_log_day_count, 41);
    EXPECT_EQ(player().fb_log_daily_video, 0);
    EXPECT_EQ(player().fb_log_launch_day, kDay + 1);
    player().facebookLogReachLayer();
    player().facebookLogVideoClick();
    EXPECT_EQ(player().fb_log_total_levels, 1);
    // freeRevive has no member in the saved text of kNewPlayer, so it is checked in memory alone.
    player().resetFreeRevive();
    EXPECT_EQ(player().freeRevive.getValue(), 5);
}

}  // namespace
