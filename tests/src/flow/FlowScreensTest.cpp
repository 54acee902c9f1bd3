// What the player sees of the game flow, drawn by the real renderer: each screen is saved in the
// screenshot folder and checked at a few points where its own buttons and panels stand.
#include <gtest/gtest.h>

#include "flow/GameFrontScene.h"
#include "flow/GamePlayPause.h"
#include "flow/GamePlayPauseDead.h"
#include "tests/src/flow/FlowSceneRoot.h"
#include "world/GamePlayCache.h"
#include "world/GamePlayView.h"

namespace {

using brisk::Vec2;
using flowtest::FlowSceneRoot;

enum class Hue { Green, Orange, Blue, Red, Pale, Dark };

// Unpacks red, green and blue from the top three bytes and ignores alpha in the lowest. Most hues
// compare channels by margins, so shading and blending may shift a colour a little: 0x40C050FF is
// r 64, g 192, b 80 and passes Green, as 192 > 94 and 192 > 100. The hues are not exclusive: r
// 255, g 120, b 0 passes both Orange and Red.
bool looks(std::uint32_t pixel, Hue hue) {
    const int r = static_cast<int>(pixel >> 24), g = static_cast<int>((pixel >> 16) & 0xff),
              b = static_cast<int>((pixel >> 8) & 0xff);
    switch (hue) {
        case Hue::Green: return g > r + 30 && g > b + 20;
        case Hue::Orange: return r > 180 && r > b + 80 && g > b;
        case Hue::Blue: return b > r + 50;
        case Hue::Red: return r > g + 60 && r > b + 60;
        case Hue::Pale: return r > 200 && g > 200 && b > 200;
        case Hue::Dark: return r < 110 && g < 110 && b < 130;
    }
    // Reached only by a value outside the enumerators, which then matches no pixel.
    return false;
}

class FlowScreensTest : public FlowSceneRoot {
protected:
    bool drawn() const override { return true; }

    // One point in scene coordinates, the hue expected there, and the words that name it in a
    // failure message.
    struct Spot {
        Vec2 point;
        Hue hue;
        const char* what;
    };
    // Saves the screen and checks the spots on the same frame.
    void expectScreen(const std::string& name, std::initializer_list<Spot> spots) {
        // The skip returns from this helper only. The calling test goes on with its next steps, so
        // its later page changes still run without a GL context.
        if (!game().canDraw()) GTEST_SKIP() << "no GL context";
        ASSERT_FALSE(game().screenshot("flow-" + name).empty());
        const brisk::Image frame = game().draw();
        for (const Spot& spot : spots) {
            const std::uint32_t pixel = testsupport::GameScene::atScene(frame, spot.point);
            // An expectation rather than an assertion, so one wrong spot does not hide the others.
            // The coordinates are streamed before std::hex, and the pixel then reads as red,
            // green, blue, alpha.
            EXPECT_TRUE(looks(pixel, spot.hue)) << name << ": " << spot.what << " at " << spot.point.x << ","
                                                << spot.point.y << " is " << std::hex << pixel;
        }
    }
};

TEST_F(FlowScreensTest, TitleScene) {
    GameFrontScene* title = GameFrontScene::create();
    ASSERT_NE(title, nullptr);
    brisk::Stage::shared().replaceScene(title);
    settle(0.3f);
    expectScreen("title", {{{110, 700}, Hue::Orange, "the logo"}, {{40, 40}, Hue::Pale, "the pale sky below"}});
}

TEST_F(FlowScreensTest, HudInPlay) {
    ASSERT_NE(playFirstLevel(), nullptr);
    expectScreen("hud", {{{637, 1232}, Hue::Blue, "the pause button"}, {{30, 72}, Hue::Dark, "the shield button"}});
}

TEST_F(FlowScreensTest, LevelStartPage) {
    returningPlayer(3);
    // Nothing fails or pauses the play here: the page checked is the one the level opens with.
    GamePlayScene* scene = openLevel(normalLevel(1001), false);
    ASSERT_NE(scene, nullptr);
    settle(1.0f);
    expectScreen("level-start", {{{110, 100}, Hue::Green, "the play button"}, {{360, 228}, Hue::Orange, "the free shield"}});
}

TEST_F(FlowScreensTest, ResultPages) {
    GamePlayScene* scene = playFirstLevel();
    ASSERT_NE(scene, nullptr);
    scene->failGameView();
    settle(2.2f);
    expectScreen("result-fail", {{{110, 100}, Hue::Blue, "the replay button"}, {{360, 228}, Hue::Orange, "the free shield"}});

    // Set before the page is pushed, because the result decides its view: 99 would still give the
    // failed view, 100 gives the clear one.
    GamePlayScene::gameResult.progress = 100;
    scene->pushGameResult();
    settle(2.2f);
    expectScreen("result-clear", {{{110, 100}, Hue::Green, "the continue button"}, {{110, 252}, Hue::Blue, "the replay button"}});

    returningPlayer(0);
    // With no balls left the recovery wait starts now. A start far enough in the past would let
    // the clock run out and hand out balls, and the page would turn into the start view.
    player().ball_recovery_ms = SaveClock::toStored32(SaveClock::nowMilliseconds());
    scene->reloadCurrentGame(true);
    settle(1.0f);
    expectScreen("result-poor", {{{110, 376}, Hue::Orange, "the free key"}});
}

TEST_F(FlowScreensTest, PausePageAndShieldOffer) {
    GamePlayScene* scene = playFirstLevel();
    ASSERT_NE(scene, nullptr);
    scene->pauseGame();
    settle();
    expectScreen("pause", {{{360, 140}, Hue::Green, "the continue button"}, {{360, 294}, Hue::Orange, "the free shield"}});

    offerAShield(scene);
    expectScreen("shield-offer", {{{150, 430}, Hue::Orange, "the video button"}, {{595, 855}, Hue::Red, "the close button"},
                                  {{60, 900}, Hue::Pale, "the panel"}});
}

TEST_F(FlowScreensTest, DeathPage) {
    GamePlayScene* scene = playFirstLevel();
    ASSERT_NE(scene, nullptr);
    dieTwicePastACheckpoint(scene);
    // Asserted before drawing, so a missing page is reported as such and not as wrong colours.
    ASSERT_NE(pageIn<GamePlayPauseDead>(scene), nullptr);
    settle();
    expectScreen("death", {{{360, 392}, Hue::Orange, "the three-lives video"}, {{595, 875}, Hue::Red, "the close button"}});
}

}  // namespace
