/*
 * Checks the play record of a single level: which JSON members it accepts, what it writes, the
 * daily video check made while reading, and the events it reports. Most tests build a record from
 * JSON text through read() and compare its fields or its written form. The event test starts the
 * test host and looks through the recorded logEvent calls, which are complete only once no report
 * is in flight.
 */
#include "data/LevelPlayData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/SdkStatisticsAndroid.h"
#include "tests/host/HostTestSupport.h"
#include "tests/src/support/JsonText.h"
#include "tests/src/support/SaveDocumentsRoot.h"

namespace {

using testsupport::parseJson;
using testsupport::writtenForm;

class LevelPlayDataTest : public testsupport::SaveDocumentsRoot {
protected:
    // The record read from a saved object; the caller releases it.
    static LevelPlayData* read(const std::string& json) {
        // The document ends with this function while the record lives on, so the record must hold
        // its own copies of whatever it takes from it.
        rapidjson::Document document = parseJson(json);
        return new LevelPlayData(document);
    }
    static void waitForReports() {
        // A failed ASSERT leaves only this helper; sent() then goes on with the calls that have
        // arrived.
        ASSERT_TRUE(brisk::hosttest::runFramesUntil([] { return SdkStatisticsAndroid::reportsInFlight() == 0; }));
    }
    // The logEvent calls the host received for an event name, as their argument arrays.
    static std::vector<std::string> sent(const std::string& event) {
        waitForReports();
        std::vector<std::string> found;
        // The closing quote is part of the match, so an event whose name merely begins with the
        // wanted one is not counted.
        for (const auto& call : brisk::hosttest::callsOf("StatisticsManager", "logEvent"))
            if (call.args.rfind("[\"" + event + "\"", 0) == 0) found.push_back(call.args);
        return found;
    }
};

TEST_F(LevelPlayDataTest, ANewRecordIsNeverFinishedAndWritesItsTenMembers) {
    LevelPlayData record(1003);
    // Neither unlocked nor unlockedByVideo is among the ten members, so a save does not carry
    // them.
    EXPECT_EQ(writtenForm(record),
              R"({"id":1003,"fastTime":-1,"firstPlayed":0,"collectCurrent":0,"collectMax":0,"progress":0,)"
              R"("lookAdsNumber":0,"lookAdsDay":0,"usedKey":0,"events":[]})");
}

TEST_F(LevelPlayDataTest, MembersAreTakenOnlyWithTheirTypes) {
    struct Case {
        const char* json;
        int id;
        int fastTime;
        bool firstPlayed;
        std::vector<std::string> events;
    };
    // A member of the wrong type leaves the default. An integer 2 makes firstPlayed true, but the
    // JSON value true does not. 4294967296 is 2^32, too large for 32 bits: fastTime stays -1
    // instead of wrapping to 0. Within events, only the text entries are taken.
    const Case cases[] = {
        {R"({"id":1003})", 1003, -1, false, {}},
        {R"({"id":1003,"fastTime":0,"firstPlayed":2,"events":["a",3,"b",null]})", 1003, 0, true, {"a", "b"}},
        {R"({"id":"1003","fastTime":12.5,"firstPlayed":true,"events":"a"})", 0, -1, false, {}},
        {R"({"id":4294967296,"fastTime":4294967296})", 0, -1, false, {}},
        {R"({})", 0, -1, false, {}},
    };
    for (const Case& c : cases) {
        LevelPlayData* record = read(c.json);
        EXPECT_EQ(record->id, c.id) << c.json;
        EXPECT_EQ(record->fastTime.getValue(), c.fastTime) << c.json;
        EXPECT_EQ(record->firstPlayed, c.firstPlayed) << c.json;
        EXPECT_EQ(record->events, c.events) << c.json;
        // The checks above use EXPECT so that a failing row still reaches this release.
        record->release();
    }
}

TEST_F(LevelPlayDataTest, TheDailyVideoCheckRunsWhenARecordIsRead) {
    struct Case {
        int storedDay;
        int videos;
        int videosAfter;
        std::int64_t dayAfter;
        bool openedByVideo;
    };
    const Case cases[] = {
        {kDay - 1, 3, 0, kDay, false},   // a later day drops fewer than five videos
        {kDay - 1, 5, 5, kDay, true},    // five stay and open the level for good
        {kDay, 3, 3, kDay, false},       // the same day changes nothing
        {kDay, 6, 6, kDay, true},
        {kDay + 4, 3, 3, kDay + 4, false},  // a day after today is left alone
    };
    // Take the first two rows, both stored yesterday: 3 videos become 0, while 5 reach the limit
    // and stay. In both the stored day moves to today, so a second read on the same day changes
    // nothing.
    for (const Case& c : cases) {
        LevelPlayData* record = read(R"({"id":1,"lookAdsDay":)" + std::to_string(c.storedDay) +
                                     R"(,"lookAdsNumber":)" + std::to_string(c.videos) + "}");
        EXPECT_EQ(record->lookAdsNumber, c.videosAfter) << c.storedDay << "/" << c.videos;
        EXPECT_EQ(record->lookAdsDay, c.dayAfter) << c.storedDay << "/" << c.videos;
        EXPECT_EQ(record->unlockedByVideo, c.openedByVideo) << c.storedDay << "/" << c.videos;
        // Five videos set unlockedByVideo only; reading alone does not set unlocked.
        EXPECT_FALSE(record->unlocked);
        record->release();
    }
}

TEST_F(LevelPlayDataTest, ARecordReadsBackAsWritten) {
    LevelPlayData* record = read(R"({"id":1005,"fastTime":2345,"firstPlayed":1,"collectCurrent":4,"collectMax":6,)"
                                 R"("progress":100,"lookAdsNumber":2,"lookAdsDay":20000,"usedKey":1,"events":["x"]})");
    // The first written text is the reference, not the input, because the daily check may already
    // have changed the video count and day during the first read.
    const std::string once = writtenForm(*record);
    LevelPlayData* again = read(once);
    EXPECT_EQ(writtenForm(*again), once);
    record->release();
    again->release();
}

TEST_F(LevelPlayDataTest, EventsCarryTheLevelIdAndOnceOnlyEventsGoOncePerRecord) {
    brisk::hosttest::startTestHost();
    // The host may hold calls from earlier tests, so later counts are compared with these starting
    // sizes.
    const std::size_t deaths = sent("lpd_dead").size();
    const std::size_t firsts = sent("lpd_first").size();
    LevelPlayData level(1003);
    level.logEvent("lpd_dead", {{"progress", "57"}, {"level", "9"}});
    ASSERT_EQ(sent("lpd_dead").size(), deaths + 1);
    // The record's own id replaces the passed level 9, and progress gets the id in front: 57
    // becomes "1003 - 57".
    EXPECT_EQ(sent("lpd_dead").back(), R"(["lpd_dead",{"level":"1003","progress":"1003 - 57"},0])");

    level.logEventOnce("lpd_first", SdkStatistics::emptyMap);
    level.logEventOnce("lpd_first", SdkStatistics::emptyMap);
    LevelPlayData other(1004);
    other.logEventOnce("lpd_first", SdkStatistics::emptyMap);
    // Two new calls: one from level, whose repeat is held back, and one from other. The once-only
    // rule looks at each record's own events list.
    EXPECT_EQ(sent("lpd_first").size(), firsts + 2);
    EXPECT_TRUE(level.islogEvent("lpd_first"));
    EXPECT_EQ(level.events, std::vector<std::string>{"lpd_first"});

    level.logEventVideo("Free heart", {{"scene", "x"}, {"try", "2"}});
    level.logEventTryVideo("Revive", SdkStatistics::emptyMap);
    // The name given to logEventVideo takes the place of the passed scene x, while try goes
    // through unchanged.
    EXPECT_EQ(sent("level_video").back(), R"(["level_video",{"level":"1003","scene":"Free heart","try":"2"},0])");
    EXPECT_EQ(sent("level_try_video").back(), R"(["level_try_video",{"level":"1003","scene":"Revive"},0])");
}

}  // namespace
