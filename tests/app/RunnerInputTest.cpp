/*
 * Checks the two kinds of text that drive a run of the game: the command line, which RunnerOptions
 * parses, and input scripts, which InputScript parses. The option tests parse an argument list
 * into a fresh RunnerOptions and, where the end of a run matters, call settleHeadless before
 * reading the result. The script tests go from text to events, and from events to text and back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/InputScript.h"
#include "app/RunnerOptions.h"

namespace {

TEST(RunnerOptions, EveryValueIsTakenAfterASpaceOrAnEqualsSign) {
    // Both rows spell the same options, so one set of expectations serves both. A repeated
    // --assets adds a folder, and --host-set keeps what follows its first equals sign, so
    // language=fra survives in either form.
    const std::vector<std::vector<const char*>> forms = {
        {"game", "--headless", "--dt", "0.02", "--assets", "a", "--assets", "b", "--screenshot-at", "1,30,60", "--seed", "7",
         "--data-dir", "/tmp/d", "--record", "r.txt", "--host-call-log", "calls.jsonl", "--host-set", "language=fra",
         "--no-host"},
        {"game", "--headless", "--dt=0.02", "--assets=a", "--assets=b", "--screenshot-at=1,30,60", "--seed=7",
         "--data-dir=/tmp/d", "--record=r.txt", "--host-call-log=calls.jsonl", "--host-set=language=fra", "--no-host"},
    };
    for (const auto& argv : forms) {
        RunnerOptions options;
        std::string error;
        // The vectors have no null pointer after the last argument, as main's argv has, so parse
        // must stop at the count it is given.
        ASSERT_TRUE(options.parse(static_cast<int>(argv.size()), argv.data(), error)) << error;
        EXPECT_TRUE(options.headless);
        EXPECT_FLOAT_EQ(options.fixedDelta, 0.02f);
        EXPECT_EQ(options.assetDirs, (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(options.screenshotFrames, (std::vector<long>{1, 30, 60}));
        EXPECT_EQ(options.seed, 7u);
        EXPECT_EQ(options.dataDir, "/tmp/d");
        EXPECT_EQ(options.recordPath, "r.txt");
        EXPECT_TRUE(options.noHost);
        // The host takes its flags in one form, in the order given.
        EXPECT_EQ(options.hostFlags,
                  (std::vector<std::string>{"--host-call-log=calls.jsonl", "--host-set=language=fra", "--no-host"}));
    }
}

TEST(RunnerOptions, AHeadlessRunAlwaysHasAnEnd) {
    // Without a script a headless run plays the demonstration road, which sets its own length.
    struct Case {
        std::vector<const char*> args;
        bool display;
        bool headless;
        bool demonstration;
        // -1 means that no frame count ends the run: the demonstration does, or the run has a
        // window.
        long frames;
    } cases[] = {
        {{"game"}, false, true, true, -1},
        {{"game", "--script", "s.txt"}, false, true, false, RunnerOptions::kDefaultHeadlessFrames},
        {{"game", "--frames", "12"}, false, true, true, 12},
        {{"game"}, true, false, false, -1},
        {{"game", "--window"}, false, false, false, -1},
        {{"game", "--headless", "--script=s.txt"}, true, true, false, RunnerOptions::kDefaultHeadlessFrames},
    };
    for (const Case& c : cases) {
        RunnerOptions options;
        std::string error;
        ASSERT_TRUE(options.parse(static_cast<int>(c.args.size()), c.args.data(), error)) << error;
        // Has to follow parse, because the outcome depends on the arguments and the display
        // together: without a display a plain run becomes headless, yet --window keeps it
        // windowed. A headless script run without --frames gets the default count, as no
        // demonstration is there to end it.
        options.settleHeadless(c.display);
        EXPECT_EQ(options.headless, c.headless) << c.args.size() << " display " << c.display;
        EXPECT_EQ(options.playsDemonstration(), c.demonstration) << c.args.size() << " display " << c.display;
        EXPECT_EQ(options.frames, c.frames) << c.args.size() << " display " << c.display;
    }
}

TEST(RunnerOptions, RejectsBadOptionsNamingThem) {
    // A missing value and an empty one differ: --frames before another option needs a value, while
    // --frames= has one, the empty text, which is not a count. An unknown option is named without
    // its value, as --host-fly=1 shows.
    struct Case { std::vector<const char*> args; const char* error; } cases[] = {
        {{"game", "--frames"}, "--frames needs a value (a count of frames)"},
        {{"game", "--frames", "--headless"}, "--frames needs a value (a count of frames)"},
        {{"game", "--frames", "ten"}, "--frames takes a count of frames, not 'ten'"},
        {{"game", "--frames="}, "--frames takes a count of frames, not ''"},
        {{"game", "--dt", "0"}, "--dt takes seconds in (0, 1], not '0'"},
        {{"game", "--screenshot-at", "1,x"}, "--screenshot-at takes frame numbers, separated by commas, not '1,x'"},
        {{"game", "--host-set", "language"}, "--host-set takes KEY=VALUE, not 'language'"},
        {{"game", "--host-call-log"}, "--host-call-log needs a value (a file)"},
        {{"game", "--headless=yes"}, "--headless takes no value"},
        {{"game", "--fly"}, "unknown option --fly"},
        {{"game", "--host-fly=1"}, "unknown option --host-fly"},
        {{"game", "calls.jsonl"}, "unexpected argument 'calls.jsonl'"},
    };
    for (const Case& c : cases) {
        RunnerOptions options;
        std::string error;
        EXPECT_FALSE(options.parse(static_cast<int>(c.args.size()), c.args.data(), error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(InputScript, EventsAreGroupedByFrameInFileOrder) {
    InputScript script;
    std::string error;
    // Frames come out of order and frame 20 appears twice, with its two lines apart, so the parser
    // must group by frame and still keep up before key within the frame.
    ASSERT_TRUE(script.parse("# a shot\n20 up 0 360 700\n10 down 0 360 640\n20 key back\n15 move 0 360 700\n"
                             "30 tilt 0.1 -0.2 0\n25 background\n26 foreground\n",
                             error))
        << error;
    ASSERT_EQ(script.eventsAt(20).size(), 2u);
    EXPECT_EQ(script.eventsAt(20)[0].kind, ScriptEvent::Kind::TouchUp);
    EXPECT_EQ(script.eventsAt(20)[1].key, "back");
    EXPECT_FLOAT_EQ(script.eventsAt(10)[0].y, 640.0f);
    EXPECT_TRUE(script.eventsAt(11).empty());
    EXPECT_EQ(script.eventsAt(25)[0].kind, ScriptEvent::Kind::Background);
    EXPECT_EQ(script.eventsAt(26)[0].kind, ScriptEvent::Kind::Foreground);
    // The highest frame, not that of the last line, which is 26.
    EXPECT_EQ(script.lastFrame(), 30);
}

TEST(InputScript, AFormattedEventReadsBackToTheSameBits) {
    std::vector<ScriptEvent> events(6);
    events[0] = {7, ScriptEvent::Kind::TouchDown, 2, 0.1f, 1279.99988f, 0.0f, ""};
    events[1] = {8, ScriptEvent::Kind::TouchMove, 0, 1.0f / 3.0f, -0.0f, 0.0f, ""};
    // The largest finite float and the smallest normal one; a fixed six decimals would turn the
    // second into zero.
    events[2] = {9, ScriptEvent::Kind::TouchCancel, 1, 3.40282347e38f, 1.17549435e-38f, 0.0f, ""};
    events[3] = {10, ScriptEvent::Kind::Tilt, 0, 0.25f, -0.123456789f, -1.0f, ""};
    events[4] = {11, ScriptEvent::Kind::Key, 0, 0, 0, 0, "back"};
    events[5] = {12, ScriptEvent::Kind::Foreground, 0, 0, 0, 0, ""};
    std::string text;
    for (const ScriptEvent& event : events) text += InputScript::format(event) + "\n";
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse(text, error)) << error << "\n" << text;
    ASSERT_EQ(script.events().size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        const ScriptEvent& read = script.events()[i];
        EXPECT_EQ(read.frame, events[i].frame);
        EXPECT_EQ(read.kind, events[i].kind);
        EXPECT_EQ(read.finger, events[i].finger);
        // Compares bytes because == holds between 0.0f and -0.0f and would miss the lost sign of
        // event 1.
        EXPECT_EQ(std::memcmp(&read.x, &events[i].x, sizeof(float)), 0) << text;
        EXPECT_EQ(std::memcmp(&read.y, &events[i].y, sizeof(float)), 0) << text;
        EXPECT_EQ(std::memcmp(&read.z, &events[i].z, sizeof(float)), 0) << text;
        EXPECT_EQ(read.key, events[i].key);
    }
}

TEST(InputScript, BadLinesNameTheLine) {
    InputScript script;
    std::string error;
    EXPECT_FALSE(script.parse("1 down 0 1 2\n\n3 jump\n", error));
    EXPECT_EQ(error.rfind("line 3:", 0), 0u) << error;
    EXPECT_FALSE(script.parse("1 down 0 1\n", error));
    EXPECT_FALSE(script.parse("1 key back extra\n", error));
    EXPECT_FALSE(script.parse("1 background now\n", error));
    // The script is reused through four failed parses and no event is left, not even from the
    // valid first line of the first text.
    EXPECT_TRUE(script.events().empty());
}

}  // namespace
