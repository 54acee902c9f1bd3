/*
 * Checks the gameplay view as a whole: frame time, building, touches, the camera, the top line and
 * the restart from a checkpoint, and last a drawn picture of a level in play. Levels come from
 * short JSON text or by name, and a player steps the frames and passes the touches. The ball and
 * the progress reports show where the play stands. Most waits are loops with a frame limit, so a
 * ball that never lands fails an assertion instead of hanging the test.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/render/Image.h"
#include "tests/src/support/GamePlayPlayer.h"
#include "tests/src/support/Shots.h"
#include "world/BallView.h"
#include "world/BucketView.h"
#include "world/GamePlayView.h"

namespace {

using testsupport::GamePlayPlayer;

// The second bucket stands straight above the first, so a shot from home is caught by it and
// reports progress 50. Both camera offsets are 200 up, which sets the camera target apart from the
// bucket's own position.
const char* kTwoBuckets = R"({"name": "t", "starting": {"x": 0.0, "y": 0.0}, "borderB": -600, "borderT": 800,
    "buckets": [{"name": "home", "position": {"x": 0.0, "y": 0.0}, "camera": {"x": 0.0, "y": 200.0}},
                {"name": "next", "progress": 50, "position": {"x": 0.0, "y": 420.0}, "camera": {"x": 0.0, "y": 200.0}}]})";

class GamePlayViewTest : public ::testing::Test {
protected:
    // Null when the text does not parse or the player cannot open the level.
    GamePlayView* open(const std::string& text) {
        level_ = GamePlayPlayer::levelFromText(text);
        if (!level_ || !player_.open(level_.get())) return nullptr;
        return player_.view();
    }

    GamePlayPlayer player_;
    brisk::Retained<ResourceLevel> level_;
};

TEST_F(GamePlayViewTest, FrameTimeTable) {
    GamePlayView* view = open(kTwoBuckets);
    ASSERT_NE(view, nullptr);
    // With the scheduled update removed, only the direct calls below advance the clock.
    view->unscheduleUpdate();
    // A step of 0.0666667 is taken whole, while 0.1 is too long and is replaced by a thirtieth of
    // a second; a negative step counts as 0.
    const struct { float dt; float step; } cases[] = {{0.1f, 0.0333333f}, {0.05f, 0.05f}, {1.0f / 60.0f, 1.0f / 60.0f},
                                                      {0.0666667f, 0.0666667f}, {0.0f, 0.0f}, {-1.0f, 0.0f}};
    for (const auto& c : cases) {
        const float before = GamePlayTimer::currentS;
        // Cleared so that a value left by the case before cannot pass for this one.
        GamePlayTimer::currentDT = 0.0f;
        view->update(c.dt);
        EXPECT_NEAR(GamePlayTimer::currentS - before, c.step, 1e-6f) << c.dt;
        EXPECT_NEAR(GamePlayTimer::currentDT, c.step, 1e-6f) << c.dt;
    }
}

TEST_F(GamePlayViewTest, BuildsBucketsBoundsAndBallAtTheStart) {
    GamePlayView* view = open(kTwoBuckets);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getBucketViews().size(), 2u);
    ASSERT_NE(view->getBallView(), nullptr);
    EXPECT_EQ(view->getBallView(), BallView::instance);
    EXPECT_EQ(PhysicsLinkValue::linkOf(view->getBoundsBody())->getValueType(), PhysicsLinkValue::kWorldBound);
    // The top line is a body of its own linked to the view itself, unlike the bounds body, whose
    // link carries the kWorldBound type.
    EXPECT_EQ(PhysicsLinkValue::linkOf(view->getTopBody()), view);
    int edges = 0;
    for (const b2Fixture* f = view->getBoundsBody()->GetFixtureList(); f != nullptr; f = f->GetNext(), ++edges) {
        EXPECT_TRUE(f->IsSensor());
        // In Box2D, fixtures that share a negative group index never collide with each other.
        EXPECT_EQ(f->GetFilterData().groupIndex, -2);
    }
    // Three edges, since the top is not among them.
    EXPECT_EQ(edges, 3);
    EXPECT_FALSE(view->isScheduled(&GamePlayView::windGlobalStep)) << "no winds";
    // The camera offset of 200 is not applied yet; the camera moves towards it over the following
    // frames.
    EXPECT_EQ(view->position(), brisk::Vec2(0.0f, 0.0f)) << "the restart point at the camera's origin";
}

TEST_F(GamePlayViewTest, TouchesShootOnlyWhileTheBallIsHeld) {
    GamePlayView* view = open(kTwoBuckets);
    ASSERT_NE(view, nullptr);
    player_.run(10);
    ASSERT_TRUE(player_.ball()->isHeld());
    player_.touch({100, 100});
    EXPECT_FALSE(player_.ball()->isHeld());
    player_.run(3);
    const b2Vec2 flying = player_.ball()->getB2Body()->GetLinearVelocity();
    // No frame runs between the two readings, so a changed speed could only come from this touch
    // shooting again.
    player_.touch({100, 100});  // ignored while it flies
    EXPECT_NEAR(player_.ball()->getB2Body()->GetLinearVelocity().y, flying.y, 1e-4f);
    for (int i = 0; i < 120 && !player_.ball()->isHeld(); ++i) player_.run(1);
    ASSERT_TRUE(player_.ball()->isHeld());
    // Progress 50 belongs to the upper bucket, so the ball was caught there and did not fall back
    // into home.
    EXPECT_EQ(player_.progress.back(), 50);
    player_.run(5);
    player_.touch({100, 100});
    EXPECT_FALSE(player_.ball()->isHeld()) << "the touch after the next catch shoots again";
}

// The share of the gap closed is a rate times the frame time: 2 / 60 is a thirtieth while the ball
// is held, and 6 / 60 is a tenth while it flies. From y -50 towards -200, one held frame moves the
// camera by about -5.
TEST_F(GamePlayViewTest, CameraClosesAThirtiethOfTheGapPerFrame) {
    GamePlayView* view = open(kTwoBuckets);
    ASSERT_NE(view, nullptr);
    // Lets the bucket take the ball first, so the camera already follows the bucket's target.
    player_.run(3);
    const brisk::Vec2 target(0.0f, -200.0f);  // -(bucket + camera offset)
    for (int i = 0; i < 5; ++i) {
        const brisk::Vec2 before = view->position();
        player_.run(1);
        EXPECT_NEAR(view->positionY() - before.y, (target.y - before.y) * 2.0f * 0.0166667f, 1e-3f);
    }
    EXPECT_NEAR(view->getCameraTarget().x, target.x, 1e-4f);
    EXPECT_NEAR(view->getCameraTarget().y, target.y, 1e-4f);

    ASSERT_TRUE(view->tryShootBall());
    player_.run(4);
    const brisk::Vec2 before = view->position();
    player_.run(1);
    const brisk::Vec2 ball = player_.ball()->position();  // where the ball's step put it this frame
    // In flight the target is the ball's negated position without the bucket's camera offset. The
    // target moves each frame, hence the wider tolerance.
    EXPECT_NEAR(view->positionY() - before.y, (-ball.y - before.y) * 6.0f * 0.0166667f, 0.5f) << "a tenth while it flies";
}

TEST_F(GamePlayViewTest, TopLineStopsTheCamera) {
    // The power of 1.5 carries the ball up to the line at 500, and the low bottom border leaves it
    // room to fall afterwards.
    GamePlayView* view = open(R"({"name": "t", "starting": {"x": 0.0, "y": 0.0}, "borderB": -3000, "borderT": 500,
        "buckets": [{"name": "home", "power": 1.5, "position": {"x": 0.0, "y": 0.0}}]})");
    ASSERT_NE(view, nullptr);
    player_.run(5);
    ASSERT_TRUE(view->tryShootBall());
    // Reaching the top line unschedules the camera update, which is the sign waited for here, for
    // 60 frames at most.
    for (int i = 0; i < 60 && view->isScheduled(&GamePlayView::updateCamera); ++i) player_.run(1);
    EXPECT_FALSE(view->isScheduled(&GamePlayView::updateCamera));
    EXPECT_NEAR(player_.ball()->getB2Body()->GetLinearVelocity().y, 0.0f, 1.0f) << "the top line stopped it";
    const brisk::Vec2 camera = view->position();
    player_.run(30);
    EXPECT_EQ(view->position(), camera) << "the camera stays while the ball falls";
    // The ball is really falling by now, so the still camera is not just following a ball at rest.
    EXPECT_LT(player_.ball()->getB2Body()->GetLinearVelocity().y, -1.0f);
}

TEST_F(GamePlayViewTest, RestartRebuildsBucketsAndBallAndKeepsTheRest) {
    GamePlayView* view = open(kTwoBuckets);
    ASSERT_NE(view, nullptr);
    brisk::Node* collected = brisk::Node::create();  // stands for what the level's other views left
    view->addChild(collected, 2);
    player_.run(30);
    ASSERT_TRUE(view->tryShootBall());
    for (int i = 0; i < 120 && !player_.ball()->isHeld(); ++i) player_.run(1);
    ASSERT_EQ(player_.progress.back(), 50);
    // Taken before the restart and compared after it, with no frame run in between.
    const float clock = GamePlayTimer::currentS;
    // Held here so the new views cannot take the old ones' addresses.
    brisk::Retained<BucketView> oldHome(view->getBucketViews()[0]);
    brisk::Retained<BallView> oldBall(player_.ball());

    // The restart point has to be set first, because startFromLastPoint places the ball and the
    // camera by it.
    view->updateCheckPoint({0.0f, 420.0f});
    view->startFromLastPoint();
    EXPECT_NE(view->getBucketViews()[0], oldHome.get());
    EXPECT_NE(player_.ball(), oldBall.get());
    EXPECT_EQ(oldBall->parent(), nullptr);
    EXPECT_EQ(collected->parent(), view);
    // The camera is the negated restart point, so a restart at y 420 puts the view at -420 at
    // once, without easing.
    EXPECT_EQ(view->position(), brisk::Vec2(0.0f, -420.0f));
    EXPECT_EQ(GamePlayTimer::currentS, clock) << "a revive does not clear the clock";
    player_.run(3);
    EXPECT_TRUE(player_.ball()->isHeld());
    // The new ball stands at the position of the second bucket and is caught by it, not by home.
    EXPECT_EQ(player_.ball()->getCurrentBucket(), view->getBucketViews()[1]);
    EXPECT_EQ(player_.progress.back(), 50);
}

TEST_F(GamePlayViewTest, MissingLevelAndUnknownNameGiveNoView) {
    // The cast selects the overload that takes a level.
    EXPECT_EQ(GamePlayView::create(static_cast<ResourceLevel*>(nullptr)), nullptr);
    EXPECT_EQ(GamePlayView::create(std::string("no_such_level")), nullptr);
    // A level that does exist gives a view, so the null above comes from the unknown name.
    EXPECT_NE(GamePlayView::create(std::string("level_01")), nullptr);
}

// The level in play, drawn: the ball's sprite where its body is, a bucket's sprite where its body is,
// and the background layers behind them. The picture is also written to the shots folder.
TEST(GamePlayPicture, LevelInPlayShowsBallBucketAndBackground) {
    GamePlayPlayer player(true);
    // A machine without offscreen drawing skips the test instead of failing it.
    if (!player.canDraw()) GTEST_SKIP() << "no offscreen GL";
    ASSERT_TRUE(player.open("level_01"));
    player.run(40);
    // Taken before the shot, as the picture to compare the ball's pixel with.
    const brisk::Image blank = player.picture();
    player.touch({360, 640});
    player.run(8);
    const brisk::Image frame = player.picture();
    EXPECT_FALSE(testsupport::saveShot(frame, "level_01_play").empty());

    // Turns the node's origin into scene coordinates and then into picture pixels, and reads the
    // colour there.
    auto pixelAt = [](const brisk::Image& image, brisk::Node* node) {
        const brisk::Vec2 view = brisk::Stage::shared().sceneToView(node->nodeToWorldSpace({0, 0}));
        return image.rgbaAt(static_cast<int>(view.x), static_cast<int>(view.y));
    };
    BallView* ball = player.ball();
    ASSERT_TRUE(ball->isVisible());
    // A physics unit is 96 scene units, so a body at y 2 has its sprite at y 192.
    EXPECT_NEAR(ball->positionY(), ball->getB2Body()->GetPosition().y * 96.0f, 1e-3f);
    EXPECT_NE(pixelAt(frame, ball), pixelAt(blank, ball)) << "the ball's skin is drawn where its body is";
    BucketView* mid = player.view()->getBucketViews()[1];
    const brisk::Vec2 midScreen = brisk::Stage::shared().sceneToView(mid->nodeToWorldSpace({0, 0}));
    const std::uint32_t bucketPixel = frame.rgbaAt(static_cast<int>(midScreen.x), static_cast<int>(midScreen.y));
    // Forty pixels to the side, to compare the bucket with what lies behind it.
    const std::uint32_t beside = frame.rgbaAt(static_cast<int>(midScreen.x) + 40, static_cast<int>(midScreen.y));
    EXPECT_NE(bucketPixel, beside) << "the bucket's sprite stands out from the background";
    // Background: the corners of the canvas are not the clear colour.
    const std::uint32_t corner = frame.rgbaAt(frame.width() / 2, 4);
    // The mask drops the low byte, the alpha, so an opaque black pixel counts as the clear colour
    // too.
    EXPECT_NE(corner & 0xffffff00u, 0u);
    EXPECT_NE(corner, frame.rgbaAt(frame.width() / 2, frame.height() - 4)) << "layers, not one flat fill";
}

}  // namespace
