/*
 * Checks how GameUtils obtains, saves and restores the web time, with a loopback server giving the
 * answers and two clock values set by hand. Each test makes a new service, whose creation already
 * sends a request; replies are handled only while stage frames run. Several tests first let a 404
 * finish that creation request, so that the reply they observe belongs to their own request. An
 * accepted answer is announced by an event and written to a file, and other tests write that file
 * themselves to see when it is taken back. The last test covers time zones, day numbers and the
 * splitting of durations.
 */
#include "core/GameUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "CoderTestFolder.h"
#include "LoopbackWebServer.h"
#include "core/HttpSender.h"
#include "engine/base/FrameQueue.h"
#include "engine/base/Log.h"
#include "engine/input/CustomListener.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/Settings.h"
#include "engine/scene/Stage.h"

namespace {

// Nanoseconds in a millisecond: the tests reckon in milliseconds, but the monotonic clock given to
// the service counts nanoseconds.
constexpr std::int64_t kMillion = 1000000;

// Builds the saved file as four 64-bit values, low byte first, 32 bytes in all. For example, 5000
// is 0x1388 and becomes 88 13 followed by six zero bytes. The cast to unsigned lets negative
// values be shifted byte by byte as well.
std::vector<unsigned char> webTimeFile(std::int64_t monotonicMs, std::int64_t wallMs, std::int64_t base,
                                       std::int64_t arrivalMs) {
    std::vector<unsigned char> bytes;
    for (std::int64_t value : {monotonicMs, wallMs, base, arrivalMs}) {
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<unsigned char>(static_cast<std::uint64_t>(value) >> (8 * i)));
    }
    return bytes;
}

// Reads back one value written in that layout; the values start at 0, 8, 16 and 24. The index is
// not checked, so a caller must have made sure of the size first.
std::int64_t wideAt(const std::vector<unsigned char>& bytes, std::size_t at) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
    return static_cast<std::int64_t>(bits);
}

// A fresh service for every test, made while the web-time host points at a loopback server, with clocks
// the test sets and the time zone of the TZ the test chooses.
class GameUtilsWebTime : public ::testing::Test {
protected:
    void SetUp() override {
        coretest::processWritableFolder();
        userData = DataCoder::getInstance()->getUserDataPath();
        // Saving needs this folder: without it no file is written, as NoFolderNoSave shows.
        ASSERT_TRUE(brisk::Files::shared().createDirectory(userData));
        // A file left by an earlier test would be picked up when the creation request fails, and
        // would give a web time where none is expected.
        brisk::Files::shared().removeFile(brisk::Files::shared().writablePath() + GameUtils::kWebTimeFile);
        brisk::FrameQueue::shared().setFrameThread(std::this_thread::get_id());
        brisk::Stage::resetShared();
        const char* tz = std::getenv("TZ");
        // The text is copied because setenv may invalidate what getenv returned, and hadTz tells
        // an unset TZ from an empty one.
        savedTz = tz ? tz : "";
        hadTz = tz != nullptr;
        setTimeZone("UTC0");
        listener = brisk::CustomListener::create(GameUtils::kWebTimeEvent, [this](brisk::CustomEvent*) { ++events; });
        brisk::Stage::shared().inputRouter().addListener(listener, 1);
        // Has to be set before makeService(), because the service sends its request as soon as it
        // is created.
        brisk::Settings::shared().setString(HttpSender::kWebTimeHostSetting, server.root());
    }
    void TearDown() override {
        // The service's clocks and requests refer to this fixture, so it goes first, before the
        // listener and the stage are taken down.
        GameUtils::destroyInstance();
        brisk::Settings::shared().remove(HttpSender::kWebTimeHostSetting);
        brisk::Stage::shared().inputRouter().removeListener(listener);
        brisk::Stage::resetShared();
        if (hadTz) {
            setenv("TZ", savedTz.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    static void setTimeZone(const char* tz) {
        setenv("TZ", tz, 1);
        // The C library takes up the changed TZ when tzset() is called.
        tzset();
    }
    // Makes the service anew: its creation sends the web-time request. The clocks are the test's from
    // then on; the reply comes only at a later frame.
    GameUtils* makeService() {
        GameUtils::destroyInstance();
        GameUtils* utils = GameUtils::getInstance();
        // The clocks read the fixture's members at each call, so a test moves time simply by
        // assigning to monotonicNs or wallMs.
        utils->setClocks({[this] { return monotonicNs; }, [this] { return wallMs; }});
        return utils;
    }
    std::string filePath() const { return brisk::Files::shared().writablePath() + GameUtils::kWebTimeFile; }

    coretest::LoopbackWebServer server;
    std::string userData;
    std::int64_t monotonicNs = 5000 * kMillion;
    std::int64_t wallMs = 1700000000000;
    int events = 0;
    brisk::CustomListener* listener = nullptr;
    std::string savedTz;
    bool hadTz = false;
};

TEST_F(GameUtilsWebTime, AnAnswerIsTakenAnnouncedAndSaved) {
    // With no saved file either, the 404 ends the creation request without any time taken.
    server.answer("/ts.php", 404, "");
    GameUtils* utils = makeService();
    ASSERT_TRUE(coretest::runStageFramesUntil([&] { return !utils->isInRefreshWebTime(); }));
    events = 0;

    // Only the leading whole seconds count: the fraction .901 and the words after it are dropped,
    // which gives 1712345678 * 1000 ms.
    server.answer("/ts.php", 200, "1712345678.901 seconds since 1970");
    // Starts at -1 because 0 is itself an answer, the one a failed request gives.
    std::int64_t answered = -1;
    // The monotonic clock stands at 7000 ms from here until the answer is in, so that is the
    // arrival time the file must hold.
    monotonicNs = 7000 * kMillion;
    utils->refreshWebTime([&](std::int64_t ms) { answered = ms; }, 3.0f);
    EXPECT_TRUE(utils->isInRefreshWebTime());
    ASSERT_TRUE(coretest::runStageFramesUntil([&] { return answered != -1; }));
    EXPECT_FALSE(utils->isInRefreshWebTime());
    EXPECT_EQ(answered, 1712345678000);
    EXPECT_EQ(utils->getWebBeginTime(), 1712345678000);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(utils->getWebTime(), 1712345678000);
    monotonicNs += 2500 * kMillion;
    EXPECT_EQ(utils->getWebTime(), 1712345680500) << "advanced by the monotonic clock";
    EXPECT_EQ(utils->getLocalDayByWebTime(), 1712345680500 / 86400000);

    const std::vector<unsigned char> saved = coretest::readRaw(filePath());
    ASSERT_EQ(saved.size(), GameUtils::kWebTimeFileSize);
    // The file holds the monotonic and wall clocks at saving, the web time, and the monotonic
    // clock at its arrival. The first and last are equal here because the clock stood still in
    // between.
    EXPECT_EQ(wideAt(saved, 0), 7000);
    EXPECT_EQ(wideAt(saved, 8), wallMs);
    EXPECT_EQ(wideAt(saved, 16), 1712345678000);
    EXPECT_EQ(wideAt(saved, 24), 7000);

    const auto requests = server.received();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().path, "/ts.php");
    EXPECT_EQ(requests.back().body, "");
}

TEST_F(GameUtilsWebTime, WithoutAnAnswerTheCreationRequestTakesTheSavedTime) {
    struct Case {
        const char* what;
        int status;
        const char* body;
    } cases[] = {
        {"answer begins with a letter", 200, "x1712345678"},
        {"not found", 404, "1712345678"},
        {"empty answer", 200, ""},
    };
    // In each case the answer yields no time, so the creation request falls back on the file
    // written just before the service is made.
    for (const Case& c : cases) {
        server.answer("/ts.php", c.status, c.body);
        // Saved 60 s of both clocks ago: no drift.
        coretest::writeRaw(filePath(), webTimeFile(5000, wallMs, 1600000000000, 4000));
        monotonicNs = 65000 * kMillion;
        events = 0;
        GameUtils* utils = makeService();
        monotonicNs = 65000 * kMillion;
        // Since saving, the monotonic clock went from 5000 to 65000 ms and the wall clock from
        // 1700000000000 to 1700000060000. Both moved by 60000 ms, so the saved time is accepted.
        wallMs = 1700000060000;
        ASSERT_TRUE(coretest::runStageFramesUntil([&] { return utils->getWebBeginTime() != 0; })) << c.what;
        EXPECT_EQ(utils->getWebBeginTime(), 1600000000000) << c.what;
        // The time is counted from its arrival at 4000 ms, not from the saving at 5000 ms: 65000 -
        // 4000 = 61000.
        EXPECT_EQ(utils->getWebTime(), 1600000000000 + 61000) << c.what;
        EXPECT_EQ(events, 1) << c.what;
        // The next case builds its file from wallMs, so the value must be back at the moment of
        // saving.
        wallMs = 1700000000000;
    }
}

TEST_F(GameUtilsWebTime, NoServiceAndNoFileLeaveNoWebTime) {
    // Nobody listens on this port, so the request fails in the connection itself and not through a
    // bad answer.
    brisk::Settings::shared().setString(HttpSender::kWebTimeHostSetting,
                                        "http://127.0.0.1:" + std::to_string(coretest::closedLoopbackPort()));
    GameUtils* utils = makeService();
    ASSERT_TRUE(coretest::runStageFramesUntil([&] { return !utils->isInRefreshWebTime(); }));
    EXPECT_EQ(utils->getWebTime(), 0);
    EXPECT_EQ(utils->getLocalDayByWebTime(), 0);
    EXPECT_EQ(events, 0);
    EXPECT_FALSE(brisk::Files::shared().exists(filePath()));
}

// Answers out of range and answers whose transfer broke off are no time: the clock stays local and
// the caller hears 0.
TEST_F(GameUtilsWebTime, AnswersOutOfRangeOrCutOffAreRefused) {
    server.answer("/ts.php", 404, "");
    GameUtils* utils = makeService();
    ASSERT_TRUE(coretest::runStageFramesUntil([&] { return !utils->isInRefreshWebTime(); }));
    // The first body times 1000 is 9223372036854775000, which still fits a signed 64-bit value;
    // the second fits only an unsigned one. The next two lie one second outside the accepted
    // range, which runs from 946684800 to 7258118400 seconds.
    struct Case {
        const char* what;
        const char* body;
        std::size_t announced;  // 0: the whole answer arrives
    } cases[] = {
        {"near the top of 64 bits", "9223372036854775", 0},
        {"beyond 64 bits once in milliseconds", "18446744073709551", 0},
        {"before 2000", "946684799", 0},
        {"after 2200", "7258118401", 0},
        {"cut after its leading digits", "17123", 64},
    };
    for (const Case& c : cases) {
        if (c.announced > 0) {
            // The server announces 64 bytes but sends only the five digits, so the transfer ends
            // early.
            server.answerCut("/ts.php", 200, c.body, c.announced);
        } else {
            server.answer("/ts.php", 200, c.body);
        }
        std::int64_t answered = -1;
        utils->refreshWebTime([&](std::int64_t ms) { answered = ms; }, 3.0f);
        ASSERT_TRUE(coretest::runStageFramesUntil([&] { return answered != -1; })) << c.what;
        EXPECT_EQ(answered, 0) << c.what;
        EXPECT_EQ(utils->getWebBeginTime(), 0) << c.what;
        EXPECT_EQ(utils->getWebTime(), 0) << c.what;
    }
    EXPECT_FALSE(brisk::Files::shared().exists(filePath()));
}

TEST_F(GameUtilsWebTime, AnAnswerThatNeverComesTimesOut) {
    server.answer("/ts.php", 404, "");
    GameUtils* utils = makeService();
    ASSERT_TRUE(coretest::runStageFramesUntil([&] { return !utils->isInRefreshWebTime(); }));
    // The body would be a good time, so the 0 expected below can come only from the timeout.
    server.answer("/ts.php", 200, "1712345678", true);
    std::int64_t answered = -1;
    // 1.9 s is cut to whole seconds, so both timeouts become 1.
    utils->refreshWebTime([&](std::int64_t ms) { answered = ms; }, 1.9f);
    EXPECT_EQ(HttpSender::getInstance()->getTimeoutForRead(), 1);
    EXPECT_EQ(HttpSender::getInstance()->getTimeoutForConnect(), 1);
    ASSERT_TRUE(coretest::runStageFramesUntil([&] { return answered != -1; }));
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(utils->getWebBeginTime(), 0);
}

TEST_F(GameUtilsWebTime, SavedTimeIsTakenOnlyWhileTheClocksAgreeAndInRange) {
    constexpr std::int64_t kSaved = 1600000042000;
    GameUtils* utils = makeService();
    // The drift is the monotonic time passed since saving minus the wall time passed. In the first
    // case it is 60000 - 69999 = -9999, which is taken; -10000 is refused, so the limit of 10000
    // ms is itself excluded. In the last case both clocks agree, but 1600000042000 + 65000 -
    // 1026805007716 = 573195099284 lies before 2000, so the file is refused.
    struct Case {
        const char* what;
        std::vector<unsigned char> file;
        std::int64_t nowMonotonicMs, nowWallMs;
        bool taken;
    } cases[] = {
        {"drift -9999", webTimeFile(5000, 1700000000000, kSaved, 4000), 65000, 1700000069999, true},
        {"drift -10000", webTimeFile(5000, 1700000000000, kSaved, 4000), 65000, 1700000070000, false},
        {"drift +9999", webTimeFile(5000, 1700000000000, kSaved, 4000), 65000, 1700000050001, true},
        {"device restarted", webTimeFile(900000000, 1700000000000, kSaved, 4000), 3000, 1700000060000, false},
        {"wall clock turned back", webTimeFile(5000, 1700000000000, kSaved, 4000), 65000, 1690000000000, false},
        {"cut to 24 bytes", {}, 65000, 1700000060000, false},
        {"no web time saved", webTimeFile(5000, 1700000000000, 0, 4000), 65000, 1700000060000, false},
        // Values no clock arithmetic may take: the clock stays local.
        {"arrival 2^62 ms", webTimeFile(5000, 1700000000000, kSaved, std::int64_t{1} << 62), 65000, 1700000060000, false},
        {"arrival -2^62 ms", webTimeFile(5000, 1700000000000, kSaved, -(std::int64_t{1} << 62)), 65000, 1700000060000,
         false},
        {"web time before 2000", webTimeFile(5000, 1700000000000, 946684799999, 4000), 65000, 1700000060000, false},
        {"web time after 2200", webTimeFile(5000, 1700000000000, 7258118400001, 4000), 65000, 1700000060000, false},
        {"web time at the top", webTimeFile(5000, 1700000000000, INT64_MAX, 4000), 65000, 1700000060000, false},
        // An arrival far from the monotonic clock of now would move a sane saved time out of range.
        {"arrival years ahead", webTimeFile(5000, 1700000000000, kSaved, 1026805007716), 65000, 1700000060000, false},
    };
    // Index 5 is the "cut to 24 bytes" row, so a row inserted above it would shift this. The cut
    // keeps three values and loses the arrival time.
    cases[5].file = webTimeFile(5000, 1700000000000, kSaved, 4000);
    cases[5].file.resize(24);
    for (const Case& c : cases) {
        GameUtils::destroyInstance();
        utils = makeService();
        // No stage frame runs in this loop, so the reply to the creation request cannot interfere
        // and the file is judged by the direct call alone.
        coretest::writeRaw(filePath(), c.file);
        monotonicNs = c.nowMonotonicMs * kMillion;
        wallMs = c.nowWallMs;
        events = 0;
        brisk::LogCapture log;
        EXPECT_EQ(utils->refreshWebTimeFromSaveData(), c.taken) << c.what;
        // A refused file is named in the log; a file that holds no web time (0) is not a fault.
        EXPECT_EQ(log.contains("userdata/wt.atm"), !c.taken && std::string(c.what) != "no web time saved") << c.what << "\n" << log.text();
        EXPECT_EQ(utils->getWebBeginTime(), c.taken ? kSaved : 0) << c.what;
        EXPECT_EQ(events, c.taken ? 1 : 0) << c.what;
        if (c.taken) {
            // For the first case this is 1600000042000 + 65000 - 4000 = 1600000103000.
            EXPECT_EQ(utils->getWebTime(), kSaved + (c.nowMonotonicMs - 4000)) << c.what;
        }
    }
    brisk::Files::shared().removeFile(filePath());
    EXPECT_FALSE(utils->_loadWebTimeData()) << "missing file";
}

TEST_F(GameUtilsWebTime, NoFolderNoSave) {
    GameUtils* utils = makeService();
    brisk::Files::shared().removeDirectory(userData);
    // Saving must neither fail loudly nor create the missing folder, so the file still does not
    // exist afterwards.
    utils->_saveWebTimeData();
    EXPECT_FALSE(brisk::Files::shared().exists(filePath()));
    EXPECT_TRUE(brisk::Files::shared().createDirectory(userData));
}

TEST_F(GameUtilsWebTime, TimeZoneDaysAndDurations) {
    GameUtils* utils = makeService();
    // 23:00 universal is 01:00 two hours east: -22 + 24.
    setTimeZone("EET-2");
    wallMs = (19000LL * 86400 + 23 * 3600) * 1000;
    EXPECT_EQ(utils->getTimeZone(true), 2);
    // In TZ strings a positive number means west of Greenwich, so HST10 gives -10 while EET-2 gave
    // +2.
    setTimeZone("HST10");
    EXPECT_EQ(utils->getTimeZone(false), 2) << "kept until refreshed";
    EXPECT_EQ(utils->getTimeZone(true), -10);
    setTimeZone("UTC0");
    EXPECT_EQ(utils->getTimeZone(true), 0);
    // The last millisecond of day 0; one more starts day 1. This holds because the zone was just
    // refreshed to UTC.
    wallMs = 86399999;
    EXPECT_EQ(utils->getLocalDay(), 0);
    wallMs = 86400000;
    EXPECT_EQ(utils->getLocalDay(), 1);
    EXPECT_EQ(utils->getLocalTime(), 86400000);

    std::int64_t seconds = -1;
    int minutes = -1, hours = -1, days = -1;
    // 90061 s is 86400 + 3600 + 60 + 1, so each part comes out as 1.
    utils->formatTime(90061000, false, &seconds, &minutes, &hours, &days);
    EXPECT_EQ(seconds, 1);
    EXPECT_EQ(minutes, 1);
    EXPECT_EQ(hours, 1);
    EXPECT_EQ(days, 1);
    setTimeZone("EET-2");
    wallMs = (19000LL * 86400 + 12 * 3600) * 1000;
    // The zone is kept until refreshed, so without this call the next result would still be
    // reckoned with UTC.
    utils->getTimeZone(true);
    // With true the two hours of the zone are added, so 1 becomes 3. Parts that are not wanted may
    // be passed as null.
    utils->formatTime(90061000, true, nullptr, nullptr, &hours, nullptr);
    EXPECT_EQ(hours, 3);
    // -61 s splits into -1 minute and -1 second, as C++ division rounds toward zero.
    utils->formatTime(-61000, false, &seconds, &minutes, nullptr, nullptr);
    EXPECT_EQ(seconds, -1) << "remainders take the sign";
    EXPECT_EQ(minutes, -1);
}

}  // namespace
