#include <gtest/gtest.h>

#include "app/InputScript.h"
#include "app/RunnerOptions.h"

namespace {

TEST(RunnerOptions, ParsesTheHeadlessRunFlags) {
    const char* argv[] = {"game", "--headless", "--dt", "0.02", "--assets", "a", "--assets", "b",
                          "--screenshot-at", "1,30,60", "--seed", "7", "--data-dir", "/tmp/d"};
    RunnerOptions options;
    std::string error;
    ASSERT_TRUE(options.parse(14, argv, error)) << error;
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.frames, RunnerOptions::kDefaultHeadlessFrames);
    EXPECT_FLOAT_EQ(options.fixedDelta, 0.02f);
    EXPECT_EQ(options.assetDirs, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(options.screenshotFrames, (std::vector<long>{1, 30, 60}));
    EXPECT_EQ(options.seed, 7u);
    EXPECT_EQ(options.dataDir, "/tmp/d");
}

TEST(RunnerOptions, AHeadlessRunAlwaysHasAnEnd) {
    struct Case {
        std::vector<const char*> args;
        bool display;
        bool headless;
        long frames;
    } cases[] = {
        {{"game"}, false, true, RunnerOptions::kDefaultHeadlessFrames},
        {{"game", "--frames", "12"}, false, true, 12},
        {{"game"}, true, false, -1},
        {{"game", "--window"}, false, false, -1},
        {{"game", "--headless"}, true, true, RunnerOptions::kDefaultHeadlessFrames},
    };
    for (const Case& c : cases) {
        RunnerOptions options;
        std::string error;
        ASSERT_TRUE(options.parse(static_cast<int>(c.args.size()), c.args.data(), error)) << error;
        options.settleHeadless(c.display);
        EXPECT_EQ(options.headless, c.headless) << c.args.size() << " display " << c.display;
        EXPECT_EQ(options.frames, c.frames) << c.args.size() << " display " << c.display;
    }
}

TEST(RunnerOptions, HostFlagsArePassedOnAsGiven) {
    const char* argv[] = {"game", "--host-set=language=fra", "--no-host", "--frames", "3"};
    RunnerOptions options;
    std::string error;
    ASSERT_TRUE(options.parse(5, argv, error)) << error;
    EXPECT_TRUE(options.noHost);
    EXPECT_EQ(options.hostFlags, (std::vector<std::string>{"--host-set=language=fra", "--no-host"}));
    EXPECT_EQ(options.frames, 3);
}

TEST(RunnerOptions, RejectsBadValuesWithAReason) {
    struct Case { std::vector<const char*> args; const char* fragment; } cases[] = {
        {{"game", "--frames"}, "needs a value"},
        {{"game", "--frames", "ten"}, "--frames"},
        {{"game", "--dt", "0"}, "--dt"},
        {{"game", "--screenshot-at", "1,x"}, "--screenshot-at"},
        {{"game", "--fly"}, "unknown option"},
    };
    for (const Case& c : cases) {
        RunnerOptions options;
        std::string error;
        EXPECT_FALSE(options.parse(static_cast<int>(c.args.size()), c.args.data(), error));
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
}

TEST(InputScript, EventsAreGroupedByFrameInFileOrder) {
    InputScript script;
    std::string error;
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
    EXPECT_EQ(script.lastFrame(), 30);
}

TEST(InputScript, BadLinesNameTheLine) {
    InputScript script;
    std::string error;
    EXPECT_FALSE(script.parse("1 down 0 1 2\n\n3 jump\n", error));
    EXPECT_EQ(error.rfind("line 3:", 0), 0u) << error;
    EXPECT_FALSE(script.parse("1 down 0 1\n", error));
    EXPECT_FALSE(script.parse("1 key back extra\n", error));
    EXPECT_FALSE(script.parse("1 background now\n", error));
    EXPECT_TRUE(script.events().empty());
}

}  // namespace
