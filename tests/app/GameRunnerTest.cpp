/*
 * Runs the game in two ways and checks what it leaves behind. The first tests start the built
 * executable through the shell and judge it by exit code, log text, host call log and screenshots.
 * The later ones drive a GameRunner inside the test process, where start(), loop() and finish()
 * follow in that order. Those share the stage and the application instance, so they reset the
 * stage first and check at the end that no application is left. Each test works in a temporary
 * folder of its own.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <set>

#include "app/DemoRoad.h"
#include "app/GameRunner.h"
#include "engine/platform/Application.h"
#include "engine/platform/RenderView.h"
#include "engine/render/ColorLayer.h"
#include "engine/render/Image.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"
#include "tests/support/TempFolder.h"

namespace {

using brisk::Stage;

// Returns the game's exit code, or -1 when it did not exit normally, which no real exit code can
// equal. The log takes both output streams and is overwritten by each run. `prefix` goes before
// the executable, for a wrapper such as env, and must end in a space. Nothing is quoted, so the
// shell splits the arguments at spaces.
int runGame(const std::string& arguments, const std::string& logPath, const std::string& prefix = "") {
    std::string command = prefix + std::string(GAME_EXECUTABLE) + " " + arguments + " > " + logPath + " 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(GameRunner, HeadlessRunWithScriptWritesScreenshotsAndHostLog) {
    testsupport::TempFolder folder;
    // One line for each kind of input: touch, key and tilt. The last falls on frame 10, well
    // inside the 20 frames, so the run must get past all of them before the shot at frame 19.
    std::string script = folder.write("input.txt", "2 down 0 360 640\n4 move 0 370 650\n6 up 0 370 650\n8 key back\n10 tilt 0.2 0 -1\n");
    std::string args = "--headless --frames 20 --seed 3 --assets " + std::string(PACKAGE_DIR) + " --data-dir " +
                       folder.file("data") + " --script " + script +
                       " --screenshot-dir " + folder.file("shots") + " --screenshot-at 0,19";
    ASSERT_EQ(runGame(args, folder.file("log.txt")), 0) << testsupport::TempFolder::read(folder.file("log.txt"));

    brisk::Image last;
    ASSERT_TRUE(last.loadFile(folder.file("shots/frame-00019.png")));
    EXPECT_EQ(last.width(), 720);
    EXPECT_EQ(last.height(), 1280);
    // Whatever the first scene is, the frame shows something: not one flat colour.
    std::set<std::uint32_t> colours;
    // Every 16th pixel both ways is enough: 45 x 80 = 3600 samples of the 720 x 1280 picture.
    for (int y = 0; y < last.height(); y += 16)
        for (int x = 0; x < last.width(); x += 16) colours.insert(last.rgbaAt(x, y));
    EXPECT_GT(colours.size(), 2u);
    EXPECT_TRUE(brisk::Image().loadFile(folder.file("shots/frame-00000.png")));
    // The embedded JVM ran the stand-in host, which logs every call it receives.
    EXPECT_NE(testsupport::TempFolder::read(folder.file("data/host/host-calls.jsonl")).find("\"boot\""), std::string::npos);
}

TEST(GameRunner, BadInputStopsTheRunWithAReason) {
    testsupport::TempFolder folder;
    std::string log = folder.file("log.txt");
    // Exit code 2 stands for a bad command line, while 1 below stands for a run that could not
    // start from its script. Both must name the culprit in the log.
    EXPECT_EQ(runGame("--frames nine", log), 2);
    EXPECT_NE(testsupport::TempFolder::read(log).find("--frames"), std::string::npos);

    std::string script = folder.write("bad.txt", "1 fly 2 3\n");
    EXPECT_EQ(runGame("--headless --no-host --frames 3 --data-dir " + folder.file("d") + " --script " + script, log), 1);
    EXPECT_NE(testsupport::TempFolder::read(log).find("line 1"), std::string::npos);
}

TEST(GameRunner, WithoutADisplayOrAScriptTheGameFindsItsPackageAndPlaysTheDemonstrationRoad) {
    // No --assets, no --headless, no --script: the package beside the game, a headless run, the road.
    testsupport::TempFolder folder;
    const std::string log = folder.file("log.txt");
    // The env prefix removes both display variables, so the result does not depend on the machine
    // running the test. The shell's capture goes to /dev/null because --log already writes the
    // file that is read below.
    ASSERT_EQ(runGame("--data-dir " + folder.file("data") + " --screenshot-dir " + folder.file("shots") + " --log " + log,
                      "/dev/null", "env -u DISPLAY -u WAYLAND_DISPLAY "),
              0)
        << testsupport::TempFolder::read(log);
    // The road is built here from the same script the game plays, so the expected frame count and
    // picture names follow that script instead of being fixed in the test.
    DemoRoad road;
    std::string error;
    ASSERT_TRUE(road.build(testsupport::TempFolder::read(std::string(TEST_SOURCE_DIR) + "/assets/" + DemoRoad::kLevelScript), error))
        << error;
    EXPECT_NE(testsupport::TempFolder::read(log).find("ran " + std::to_string(road.frames()) + " frames"), std::string::npos)
        << testsupport::TempFolder::read(log);
    // The road is a new player's, on a folder of its own: the first level started and won.
    const std::string calls = testsupport::TempFolder::read(folder.file("data/demo/host/host-calls.jsonl"));
    EXPECT_NE(calls.find(R"("method":"levelFinish","args":["1001"])"), std::string::npos) << calls;

    // A picture of every step, each unlike the one before.
    ASSERT_EQ(road.shots().size(), 5u);
    brisk::Image before;
    for (const DemoRoad::Shot& shot : road.shots()) {
        brisk::Image image;
        ASSERT_TRUE(image.loadFile(folder.file("shots/" + shot.name))) << shot.name;
        ASSERT_EQ(image.width(), 720);
        // The first picture has no predecessor: `before` is still unloaded, its width differs, and
        // the comparison is skipped.
        if (before.width() == image.width()) {
            int changed = 0;
            for (int y = 0; y < image.height(); y += 16)
                for (int x = 0; x < image.width(); x += 16) changed += image.rgbaAt(x, y) != before.rgbaAt(x, y);
            // Of 3600 samples more than 500, about one in seven, must differ, so a small animation
            // on an unchanged page does not pass for a new step.
            EXPECT_GT(changed, 500) << shot.name << " shows what the step before it showed";
        }
        before = image;
    }
    // The result page's green continue button at the bottom; the home scene's tab bar under the carousel.
    brisk::Image result;
    ASSERT_TRUE(result.loadFile(folder.file("shots/demo-4-result.png")));
    // A pixel packs as red, green, blue, alpha from the top byte down, so >> 24 is red and >> 16
    // is green. In the 1280-row picture this reads row 1179. Green must lead red by more than 30:
    // 0x0ac81eff would pass with 200 against 10.
    const std::uint32_t button = result.rgbaAt(100, result.height() - 1 - 100);
    EXPECT_GT((button >> 16) & 0xff, (button >> 24) + 30) << std::hex << button;

    // Played again on the same folder, the road is a new player's again: the title's touch starts the
    // first level (a returning player would go home).
    ASSERT_EQ(runGame("--headless --frames 140 --data-dir " + folder.file("data") + " --screenshot-dir " + folder.file("again"),
                      log),
              0);
    const std::string again = testsupport::TempFolder::read(folder.file("data/demo/host/host-calls.jsonl"));
    EXPECT_NE(again.find(R"("method":"levelStart","args":["1001"])"), std::string::npos) << again;
    EXPECT_EQ(again.find("levelFinish"), std::string::npos) << "a fresh call log";
}

TEST(GameRunner, WithoutAPackageTheGameStopsAndSaysWhatToPass) {
    // A copy of the game in a folder with no package beside it, and a --assets folder that holds none.
    testsupport::TempFolder folder;
    const std::string lonely = folder.file("bin/game");
    // The copy stands alone in bin, so that folder serves both cases: a game with no package
    // beside it, and an --assets folder without one.
    ASSERT_EQ(std::system(("mkdir -p " + folder.file("bin") + " && cp " + GAME_EXECUTABLE + " " + lonely).c_str()), 0);
    const std::string log = folder.file("log.txt");
    const std::string run = " --headless --no-host --frames 3 --data-dir " + folder.file("data");
    for (const std::string& command : {lonely + run, std::string(GAME_EXECUTABLE) + run + " --assets " + folder.file("bin")}) {
        // runGame() can only start GAME_EXECUTABLE, so the copy is launched directly. Requiring a
        // normal exit keeps a crash from counting as a refusal.
        const int status = std::system((command + " > " + log + " 2>&1").c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 0) << command;
        EXPECT_NE(testsupport::TempFolder::read(log).find("no package found: pass --assets DIR"), std::string::npos)
            << command << "\n" << testsupport::TempFolder::read(log);
    }
}

TEST(GameRunner, StatsPrintTheFrameTimesOfTheRunAtItsEnd) {
    testsupport::TempFolder folder;
    std::string out = folder.file("out.txt");
    ASSERT_EQ(runGame("--headless --no-host --stats --frames 12 --assets " + std::string(PACKAGE_DIR) + " --data-dir " +
                          folder.file("data"),
                      out),
              0);
    const std::string printed = testsupport::TempFolder::read(out);
    const auto at = printed.find("frame times over 12 frames: p50 ");
    ASSERT_NE(at, std::string::npos) << printed;
    double p50 = 0, p99 = 0, worst = 0;
    // A result of 3 means all three numbers were read. Times vary by machine, so only their order
    // is checked afterwards.
    ASSERT_EQ(std::sscanf(printed.c_str() + at, "frame times over 12 frames: p50 %lf ms, p99 %lf ms, worst %lf ms", &p50, &p99,
                          &worst),
              3);
    EXPECT_GT(p50, 0.0);
    EXPECT_LE(p50, p99);
    EXPECT_LE(p99, worst);

    EXPECT_EQ(runGame("--headless --no-host --frames 3 --data-dir " + folder.file("data"), out), 0);
    EXPECT_EQ(testsupport::TempFolder::read(out).find("frame times"), std::string::npos) << "only asked for";
}

// Records the callbacks the runner makes and reacts to the life events as the game does.
class RecordingApplication : public brisk::Application {
public:
    // The counters belong to the test and the application only refers to them, so they must
    // outlive the runner that uses it.
    struct Calls {
        int contextAttributes = 0;
        int launched = 0;
        int background = 0;
        int foreground = 0;
        // Both flags start at the opposite of what the test expects, so a callback that never ran
        // cannot pass for a correct one.
        bool viewAtContextAttributes = true;
        bool viewAtLaunch = false;
        std::uint64_t framesAtBackground = 0;
        std::uint64_t framesAtForeground = 0;
    };
    explicit RecordingApplication(Calls& calls) : calls_(calls) {}

    void initContextAttributes() override {
        ++calls_.contextAttributes;
        calls_.viewAtContextAttributes = Stage::shared().renderView() != nullptr;
    }
    bool onLaunched() override {
        ++calls_.launched;
        calls_.viewAtLaunch = Stage::shared().renderView() != nullptr;
        brisk::Scene* scene = brisk::Scene::create();
        // Covers the whole 720 x 1280 view with one known colour; the test reads it back as
        // 0x0ac81eff.
        scene->addChild(brisk::ColorLayer::create(brisk::Rgba8{10, 200, 30, 255}, 720, 1280));
        Stage::shared().runScene(scene);
        return true;
    }
    void onEnterBackground() override {
        ++calls_.background;
        // Read before the animation stops, so it counts the frames drawn up to the event.
        calls_.framesAtBackground = Stage::shared().frameCount();
        Stage::shared().stopAnimation();
    }
    void onEnterForeground() override {
        ++calls_.foreground;
        calls_.framesAtForeground = Stage::shared().frameCount();
        Stage::shared().startAnimation();
    }

private:
    Calls& calls_;
};

RunnerOptions headlessOptions(const testsupport::TempFolder& folder, long frames) {
    RunnerOptions options;
    options.headless = true;
    options.frames = frames;
    options.hostFlags = {"--no-host"};
    options.dataDir = folder.file("data");
    options.assetDirs = {std::string(TEST_BINARY_DIR) + "/package"};
    return options;
}

TEST(GameRunner, DrivesTheApplicationCallbacksAroundTheView) {
    Stage::resetShared();
    testsupport::TempFolder folder;
    RecordingApplication::Calls calls;
    RunnerOptions options = headlessOptions(folder, 30);
    // Hidden from frame 5 until frame 15, with each event sent twice to show that the repeat is
    // ignored. The shots at 10 and 20 fall in and after the hidden stretch.
    options.scriptPath = folder.write("life.txt", "5 background\n8 background\n15 foreground\n16 foreground\n");
    options.screenshotDir = folder.file("shots");
    options.screenshotFrames = {10, 20};
    {
        GameRunner runner([&calls] { return new RecordingApplication(calls); });
        ASSERT_TRUE(runner.start(options));
        // Context attributes come before the view exists, the launch once it is the stage's.
        EXPECT_EQ(calls.contextAttributes, 1);
        EXPECT_FALSE(calls.viewAtContextAttributes);
        EXPECT_EQ(calls.launched, 1);
        EXPECT_TRUE(calls.viewAtLaunch);
        // The loop counts hidden frames too: it reports 30, though the stage draws only 30 - 10 =
        // 20 of them.
        EXPECT_EQ(runner.loop(), 30);
        EXPECT_EQ(calls.launched, 1);
        // A repeated hide or show is one change only.
        EXPECT_EQ(calls.background, 1);
        EXPECT_EQ(calls.foreground, 1);
        EXPECT_EQ(calls.framesAtBackground, 5u);
        // No frame ran in the background (frames 5 to 14), and frames came back after it.
        EXPECT_EQ(calls.framesAtForeground, 5u);
        EXPECT_EQ(Stage::shared().frameCount(), 20u);
        runner.finish();
    }
    EXPECT_EQ(brisk::Application::instance(), nullptr);
    EXPECT_EQ(Stage::shared().renderView(), nullptr);
    // Nothing was drawn to photograph in the background; the frame after it was.
    EXPECT_FALSE(brisk::Image().loadFile(folder.file("shots/frame-00010.png")));
    brisk::Image shown;
    ASSERT_TRUE(shown.loadFile(folder.file("shots/frame-00020.png")));
    EXPECT_EQ(shown.rgbaAt(360, 640), 0x0ac81effu);
}

TEST(GameRunner, ASecondLaunchOfTheGameKeepsTheView) {
    Stage::resetShared();
    testsupport::TempFolder folder;
    GameRunner runner;
    ASSERT_TRUE(runner.start(headlessOptions(folder, 3)));
    brisk::Application* application = brisk::Application::instance();
    ASSERT_NE(application, nullptr);
    brisk::RenderView* view = Stage::shared().renderView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isHeadless());
    // start() has already launched the game once, so this is the second launch; the view pointer
    // must stay the same, both now and after the loop.
    EXPECT_TRUE(application->onLaunched());
    EXPECT_EQ(Stage::shared().renderView(), view);
    EXPECT_EQ(runner.loop(), 3);
    EXPECT_EQ(Stage::shared().renderView(), view);
    EXPECT_NE(Stage::shared().runningScene(), nullptr);
    runner.finish();
    EXPECT_EQ(brisk::Application::instance(), nullptr);
}

}  // namespace
