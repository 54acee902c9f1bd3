// A session of the real game in this process, headless, played partly by a script and partly by hand
// (through the view's own callbacks, in view pixels, as a window reports them) and recorded; then its
// recording replayed on a fresh data folder. The replay must end in the same world, bit for bit, and
// with the same saves.
#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/GameRunner.h"
#include "app/InputScript.h"
#include "core/GameIOTools.h"
#include "engine/platform/Files.h"
#include "engine/platform/RenderView.h"
#include "engine/scene/Stage.h"
#include "flow/GamePlayScene.h"
#include "tests/src/support/ServiceReset.h"
#include "tests/src/support/WorldHash.h"
#include "tests/support/TempFolder.h"

namespace {

using brisk::Stage;
using testsupport::TempFolder;

constexpr long kFrames = 240;  // past the first level's goal, before its result page

struct Outcome {
    std::uint64_t world = 0;
    bool inLevel = false;
    std::string level;     // the Level and Property save documents as JSON, the wall clock left out
    std::string property;
};

class SessionRecorderTest : public ::testing::Test {
protected:
    void TearDown() override { testsupport::resetAll(); }

    RunnerOptions options(const std::string& name) const {
        RunnerOptions o;
        o.headless = true;
        o.frames = kFrames;
        o.seed = 11;
        o.hostFlags = {"--no-host"};
        o.dataDir = folder_.file(name);
        o.assetDirs = {PACKAGE_DIR};
        return o;
    }

    // Runs the game frame by frame; `hand` may touch the view before each frame.
    Outcome play(const RunnerOptions& o, const std::function<void(long frame)>& hand = nullptr) {
        testsupport::resetAll();
        Outcome outcome;
        {
            GameRunner runner;
            EXPECT_TRUE(runner.start(o));
            while (runner.frame() < o.frames) {
                if (hand) hand(runner.frame());
                if (!runner.runFrame(o.fixedDelta)) break;
            }
            GamePlayScene* scene = GamePlayScene::instance;
            outcome.inLevel = scene != nullptr && scene->getPlayView() != nullptr;
            outcome.world = testsupport::worldHash(outcome.inLevel ? scene->getPlayView() : nullptr);
            runner.finish();
        }
        testsupport::resetAll();
        brisk::Files::shared().setWritablePath(o.dataDir);
        const std::string device = GameIOTools::getInstance()->getDeviceCode();
        outcome.level = save(o.dataDir, "Level", device);
        outcome.property = save(o.dataDir, "Property", device);
        return outcome;
    }

    // A save document read back by respack, without the wall-clock time of the first launch.
    std::string save(const std::string& dataDir, const std::string& name, const std::string& device) const {
        const std::string out = folder_.file(name + "-" + std::to_string(++reads_) + ".json");
        const std::string command = std::string(RESPACK_PATH) + " load " + dataDir + "/Data/UserData/" + name +
                                    ".sav " + out + " --device " + device + " > /dev/null 2>&1";
        const int status = std::system(command.c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
        rapidjson::Document document;
        document.Parse(TempFolder::read(out).c_str());
        if (!document.IsObject()) return "";
        document.RemoveMember("firstPlaySeconds");
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        document.Accept(writer);
        return text.GetString();
    }

    TempFolder folder_;
    mutable int reads_ = 0;
};

// What a window would report: a touch in view pixels at a design point.
void touchByHand(brisk::TouchPhase phase, float x, float y) {
    const brisk::Vec2 view = Stage::shared().sceneToView({x, y});
    brisk::ViewTouch touch;
    touch.id = 0;
    touch.phase = phase;
    touch.x = view.x;
    touch.y = view.y;
    Stage::shared().renderView()->callbacks().touch(touch);
}

TEST_F(SessionRecorderTest, ARecordedSessionReplaysToTheSameWorldAndSaves) {
    // The title and the second shot by hand, the first shot by script; a tilt, a key and a spell in the
    // background by hand on the way.
    RunnerOptions session = options("session");
    session.scriptPath = folder_.write("shot.txt", "150 down 0 360 640\n151 up 0 360 640\n");
    session.recordPath = folder_.file("recorded.txt");
    const Outcome played = play(session, [](long frame) {
        const brisk::RenderViewCallbacks& view = Stage::shared().renderView()->callbacks();
        if (frame == 30) touchByHand(brisk::TouchPhase::Began, 360.0f, 900.0f);
        if (frame == 31) touchByHand(brisk::TouchPhase::Ended, 360.0f, 900.0f);
        if (frame == 60) view.acceleration(brisk::ViewAcceleration{0.25f, -0.5f, -0.8f});
        if (frame == 100) view.key(brisk::ViewKeyEvent{brisk::ViewKey::Back, 0, true});
        if (frame == 101) view.key(brisk::ViewKeyEvent{brisk::ViewKey::Back, 0, false});
        if (frame == 110) view.visibilityChanged(false);
        if (frame == 114) view.visibilityChanged(true);
        if (frame == 178) touchByHand(brisk::TouchPhase::Began, 360.0f, 640.0f);
        if (frame == 179) touchByHand(brisk::TouchPhase::Ended, 360.0f, 640.0f);
    });
    ASSERT_TRUE(played.inLevel);
    EXPECT_NE(played.level.find(R"("id":1001,"fastTime":)"), std::string::npos) << played.level;
    EXPECT_NE(played.level.find(R"("progress":100)"), std::string::npos) << "both shots reached the goal: " << played.level;

    // Every event, by hand or by script, in frame order; the hand's touches back in design points.
    InputScript recording;
    std::string error;
    ASSERT_TRUE(recording.load(session.recordPath, error)) << error;
    ASSERT_EQ(recording.events().size(), 10u) << TempFolder::read(session.recordPath);
    const ScriptEvent& title = recording.events().front();
    EXPECT_EQ(title.frame, 30);
    EXPECT_EQ(title.kind, ScriptEvent::Kind::TouchDown);
    EXPECT_NEAR(title.x, 360.0f, 0.01f);
    EXPECT_NEAR(title.y, 900.0f, 0.01f);
    EXPECT_EQ(recording.eventsAt(60).at(0).kind, ScriptEvent::Kind::Tilt);
    EXPECT_EQ(recording.eventsAt(100).at(0).key, "back");
    EXPECT_TRUE(recording.eventsAt(101).empty()) << "a key is one press and release";
    EXPECT_EQ(recording.eventsAt(110).at(0).kind, ScriptEvent::Kind::Background);
    EXPECT_EQ(recording.eventsAt(150).at(0).kind, ScriptEvent::Kind::TouchDown);
    EXPECT_NE(TempFolder::read(session.recordPath).find("--frames 240"), std::string::npos);

    RunnerOptions replay = options("replay");
    replay.scriptPath = session.recordPath;
    const Outcome replayed = play(replay);
    EXPECT_TRUE(replayed.inLevel);
    EXPECT_EQ(replayed.world, played.world);
    EXPECT_EQ(replayed.level, played.level);
    EXPECT_EQ(replayed.property, played.property);
}

}  // namespace
