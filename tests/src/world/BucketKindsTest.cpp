/*
 * Checks how the bucket kinds aim, wait and shoot by playing a level whose ball starts in a bucket
 * of the kind under test. openHome builds that level and hands back the bucket as its expected
 * class, catchFirst waits for the catch, and framesUntilShot turns the delay before the shot into
 * a number of frames. Times are compared in steps of kStep, with a frame or two of slack for the
 * tick on which a delay starts. Tests that need several levels or seeds use a GamePlayPlayer of
 * their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Animate/FrameAnimation.h"
#include "engine/render/FrameCatalog.h"
#include "level/ResourceBucket.h"
#include "tests/src/support/GamePlayPlayer.h"
#include "world/BucketViewAutoaim.h"
#include "world/BucketViewGold.h"
#include "world/BucketViewRandom.h"
#include "world/BucketViewRocket.h"
#include "world/BucketViewRotate.h"

namespace {

using testsupport::GamePlayPlayer;
constexpr float kStep = GamePlayPlayer::kStep;

// A level whose ball starts in the bucket "home" at the origin; `buckets` is the JSON of further buckets.
std::string levelWith(const std::string& home, const std::string& buckets = "") {
    // The text in home is spliced into an object that is still open, so it must be empty or begin
    // with a comma. The further buckets come without a leading comma, as one is added here. The
    // high top border leaves room for long upward shots.
    return R"({"name": "t", "starting": {"x": 0.0, "y": 0.0}, "borderT": 20000, "buckets": [)"
           R"({"name": "home", "position": {"x": 0.0, "y": 0.0}, "progress": 0)" + home + "}" +
           (buckets.empty() ? "" : "," + buckets) + "]}";
}

class BucketKindsTest : public ::testing::Test {
protected:
    // Returns null when the level fails to load or open, when it has no bucket, or when the first
    // bucket is not of the asked class, so callers check the result before using it.
    template <typename Kind = BucketView>
    Kind* openHome(const std::string& home, const std::string& buckets = "") {
        level_ = GamePlayPlayer::levelFromText(levelWith(home, buckets));
        if (!level_ || !player_.open(level_.get())) return nullptr;
        if (player_.view()->getBucketViews().empty()) return nullptr;
        return dynamic_cast<Kind*>(player_.view()->getBucketViews().front());
    }
    // Frames until the ball leaves its bucket (or the limit).
    int framesUntilShot(int limit = 600) {
        // The ball must already be held, otherwise the answer is 0. A ball that does not leave
        // gives the limit, which then fails the caller's time check.
        int frames = 0;
        while (player_.ball()->isHeld() && frames < limit) {
            player_.run(1);
            ++frames;
        }
        return frames;
    }
    void catchFirst() {
        for (int i = 0; i < 5 && !player_.ball()->isHeld(); ++i) player_.run(1);
        ASSERT_TRUE(player_.ball()->isHeld());
    }
    // Tests run one frame after a shot before reading this, so that the step has recorded the new
    // speed.
    b2Vec2 ballVelocity() { return player_.ball()->getLastVelocity(); }
    // Sends one half of a touch to the router without running a frame, so a test decides how long
    // the finger stays down. Both halves must use the same touch id. The point is given in scene
    // coordinates and converted to the view's.
    void holdTouch(bool down) {
        auto& router = brisk::Stage::shared().inputRouter();
        const brisk::Vec2 at = brisk::Stage::shared().sceneToView({360, 640});
        if (down) router.handleTouchesBegin({3}, {at});
        else router.handleTouchesEnd({3}, {at});
    }

    GamePlayPlayer player_;
    brisk::Retained<ResourceLevel> level_;
};

TEST_F(BucketKindsTest, AutomaticShootsAfterASixthOfASecondAndIgnoresTouches) {
    // The timer is set on purpose, to show that this kind starts no countdown from it.
    BucketView* bucket = openHome(R"(, "bucketType": 1, "timer": 1)");
    ASSERT_NE(bucket, nullptr);
    catchFirst();
    player_.touch({360, 640});
    EXPECT_TRUE(player_.ball()->isHeld()) << "a touch does not shoot";
    const int frames = framesUntilShot() + 1;  // the touch frame
    EXPECT_NEAR(frames * kStep, 0.16f, 2 * kStep);  // the delay starts counting on the tick after the catch
    EXPECT_FALSE(bucket->isScheduled(&BucketView::timerStep)) << "no countdown";
}

TEST_F(BucketKindsTest, AimingBucketTurnsTheShortWayShootsAndTurnsBack) {
    struct Case { int rotation, aim; float speed, turnTime; };
    // A full turn has 16 steps and the bucket turns 16 of them a second. From 14 to 2 the short
    // way is up through 16, 4 steps or 0.25 s, and from 3 to -1 it is 4 steps down. The half turn
    // from 0 to 8 goes down and takes 0.5 s.
    for (const Case& c : std::vector<Case>{{0, 2, 16, 0.125f}, {0, 8, -16, 0.5f}, {14, 2, 16, 0.25f}, {3, -1, -16, 0.25f}, {4, 4, 16, 0}}) {
        SCOPED_TRACE(std::to_string(c.rotation) + " -> " + std::to_string(c.aim));
        GamePlayPlayer player;
        level_ = GamePlayPlayer::levelFromText(levelWith(", \"bucketType\": 2, \"rotation\": " + std::to_string(c.rotation) +
                                                         ", \"otherValue\": " + std::to_string(c.aim)));
        ASSERT_TRUE(player.open(level_.get()));
        auto* bucket = dynamic_cast<BucketViewAutoaim*>(player.view()->getBucketViews().front());
        ASSERT_NE(bucket, nullptr);
        EXPECT_FLOAT_EQ(bucket->getTurnSpeed(), c.speed);
        EXPECT_FLOAT_EQ(bucket->getTurnTime(), c.turnTime);
        int frames = 0;
        // The first three frames run whatever the ball's state, because it may not have been
        // caught yet and would look as if already shot.
        while ((frames < 3 || player.ball()->isHeld()) && frames < 200) {
            player.run(1);
            ++frames;
        }
        // The remainder of a negative number is negative in C++, so 16 is added and the remainder
        // taken again: -1 becomes 15.
        EXPECT_EQ(bucket->getRotationStep(), ((c.aim % 16) + 16) % 16);
        // With no turn the loop still runs its three frames, exactly the upper limit of one step
        // plus two, and the small extra term absorbs rounding.
        EXPECT_NEAR(frames * kStep, c.turnTime + kStep, 2 * kStep + 1e-4f);
        // Covers 0.4 s and the turn back, with four frames to spare. For a turn of 0.125 s that is
        // 31 + 4 = 35 frames.
        player.run(static_cast<long>((0.16f + 0.24f + c.turnTime) / kStep) + 4);
        EXPECT_EQ(bucket->getRotationStep(), ((c.rotation % 16) + 16) % 16) << "back at its origin";
    }
}

TEST_F(BucketKindsTest, AimingBucketRunsItsPathForwardBeforeTheTurnAndBackAfter) {
    // The path leads 300 points to the right in one second. The aim equals the starting rotation,
    // so no turning time is added before the shot.
    auto* bucket = openHome<BucketViewAutoaim>(R"(, "bucketType": 2, "otherValue": 0, "motionOn": 1, "motions": [
        {"name": "up", "motionType": 1, "motionOrigin": {"x": 0, "y": 0}, "motionAngle": 0.0, "motionSpeed": 300.0, "motionTime": 1.0}])");
    ASSERT_NE(bucket, nullptr);
    player_.run(30);
    EXPECT_TRUE(player_.ball()->isHeld());
    EXPECT_GT(bucket->position().x, 100.0f) << "carried along its path";
    const int frames = framesUntilShot();
    EXPECT_NEAR(bucket->position().x, 300.0f, 1.0f) << "shot at the end of its path";
    EXPECT_LE(frames, 40);
    // One hundred frames, about 1.67 s, leave time for the wait after the shot and the second the
    // path takes back.
    player_.run(100);
    EXPECT_NEAR(bucket->position().x, 0.0f, 1e-3f) << "back at the start";
}

TEST_F(BucketKindsTest, RotatingBucketTurnsWhileTouchedAndShootsOnRelease) {
    auto* bucket = openHome<BucketViewRotate>(R"(, "bucketType": 3, "otherValue": 0)");
    ASSERT_NE(bucket, nullptr);
    EXPECT_FLOAT_EQ(bucket->getTurnSpeed(), 8.0f);
    catchFirst();
    holdTouch(true);
    // 31 frames are about 0.517 s, which makes 4.13 steps. Step 4 is a quarter turn, so the aim
    // points right.
    player_.run(31);  // just over half a second at 8 steps a second: step 4
    EXPECT_TRUE(player_.ball()->isHeld());
    EXPECT_EQ(bucket->getRotationStep(), 4);
    holdTouch(false);
    // Checked before another frame runs, because the release itself fires the shot.
    EXPECT_FALSE(player_.ball()->isHeld());
    player_.run(1);
    EXPECT_GT(ballVelocity().x, 10.0f) << "shot to the right";
    EXPECT_NEAR(ballVelocity().y, 0.0f, 1.0f);
    const float after = bucket->getRotationValue();
    player_.run(10);
    EXPECT_FLOAT_EQ(bucket->getRotationValue(), after) << "the turning stopped with the shot";
}

TEST_F(BucketKindsTest, RotatingBucketsTimerShotLeavesTheLaterReleaseWithNothingToDo) {
    auto* bucket = openHome<BucketViewRotate>(R"(, "bucketType": 3, "timer": 1, "otherValue": 4)",
                                              R"({"name": "far", "position": {"x": 5000.0, "y": 0.0}})");
    ASSERT_NE(bucket, nullptr);
    catchFirst();
    holdTouch(true);
    player_.run(70);  // the countdown of 1 s shoots
    EXPECT_FALSE(player_.ball()->isHeld());
    // The finger lifts after the countdown has emptied the bucket, so the release must shoot
    // nothing and leave no held view behind.
    holdTouch(false);
    EXPECT_EQ(bucket->getHoldingView(), nullptr);
}

TEST_F(BucketKindsTest, RandomBucketSpinsItsRandomTimeAndShootsOnAnEvenStep) {
    // Several seeds give different spin times, and the limits below must hold for each of them.
    for (std::uint32_t seed : {3u, 17u, 40u}) {
        GamePlayPlayer player(false, seed);
        level_ = GamePlayPlayer::levelFromText(levelWith(R"(, "bucketType": 5)"));
        ASSERT_TRUE(player.open(level_.get()));
        auto* bucket = dynamic_cast<BucketViewRandom*>(player.view()->getBucketViews().front());
        ASSERT_NE(bucket, nullptr);
        player.run(2);
        ASSERT_TRUE(player.ball()->isHeld());
        const float spin = bucket->getSpinTime();
        EXPECT_GE(spin, 0.0f);
        EXPECT_LE(spin, 2.0f);
        int frames = 0;
        while (player.ball()->isHeld() && frames < 300) {
            player.run(1);
            ++frames;
        }
        // An even step is one that has a shooting direction of its own, so the bucket may turn a
        // little past its spin time to reach one.
        EXPECT_EQ(bucket->getRotationStep() % 2, 0) << seed;
        EXPECT_GE((frames + 1) * kStep + 1e-4f, spin) << seed;  // its first step ran in the catch's next frame
        // The shot may come up to a sixteenth of a second and two frames after the spin time.
        EXPECT_LE(frames * kStep, spin + 1.0f / 16.0f + 2 * kStep) << seed;
    }
}

TEST_F(BucketKindsTest, OneShotBucketBreaksAfterItsShotAndNeverCatchesAgain) {
    BucketView* bucket = openHome(R"(, "bucketType": 6)");
    ASSERT_NE(bucket, nullptr);
    // The shot takes the bucket out of the level, and the checks afterwards still read it, so the
    // test holds a reference.
    brisk::Retained<BucketView> keep(bucket);
    catchFirst();
    player_.touch({360, 640});
    EXPECT_EQ(bucket->parent(), nullptr);
    EXPECT_TRUE(player_.view()->getBucketViews().empty());
    EXPECT_FALSE(bucket->isScheduled(&BucketView::updateTimerShark)) << "nothing re-armed on the removed bucket";
    player_.run(200);  // the ball falls back through where the bucket was
    EXPECT_FALSE(player_.ball()->isHeld());
}

TEST_F(BucketKindsTest, RocketRisesWithTheBallShootsAtTheTopAndComesBack) {
    // otherValue is the height of the climb in points. Rotation 4 would aim another kind to the
    // right, and here it must have no effect.
    auto* rocket = openHome<BucketViewRocket>(R"(, "bucketType": 7, "otherValue": 300, "rotation": 4)");
    ASSERT_NE(rocket, nullptr);
    EXPECT_EQ(rocket->getShootDirection(), 0) << "always straight up";
    catchFirst();
    ASSERT_NE(rocket->getExhaust(), nullptr);
    EXPECT_TRUE(rocket->getExhaust()->isVisible());
    player_.run(15);  // 0.25 s: 512 x 0.25² = 32 points
    EXPECT_NEAR(rocket->position().y, 512.0f * std::pow(15 * kStep, 2.0f), 1.5f);
    EXPECT_NEAR(rocket->getB2Body()->GetPosition().y * 96.0f, rocket->position().y, 1e-3f) << "the body rides along";
    // Adds the 15 frames already run and one for the catch, so that the total counts from the
    // start of the climb.
    const int frames = framesUntilShot() + 16;
    // 128 points in 0.5 s, the remaining 172 at 512 points a second: about 0.836 s in all.
    EXPECT_NEAR(frames * kStep, 0.5f + 172.0f / 512.0f, 2 * kStep);
    EXPECT_FLOAT_EQ(rocket->position().y, 300.0f);
    EXPECT_FALSE(rocket->getExhaust()->isVisible());
    player_.run(1);
    EXPECT_GT(ballVelocity().y, 10.0f) << "shot straight up, faster than the rocket climbed";
    // With the frame above, 21 frames or 0.35 s have passed since the shot, so the wait is not
    // over. Ten more make about 0.52 s, and the descent has begun.
    player_.run(20);  // waits 0.4 s
    EXPECT_FLOAT_EQ(rocket->position().y, 300.0f);
    player_.run(10);
    EXPECT_LT(rocket->position().y, 300.0f);
    player_.run(60);
    EXPECT_FLOAT_EQ(rocket->position().y, 0.0f);
}

TEST_F(BucketKindsTest, RocketWithoutHeightShootsAtOnceAndATouchShootsHalfway) {
    auto* flat = openHome<BucketViewRocket>(R"(, "bucketType": 7, "otherValue": 0)");
    ASSERT_NE(flat, nullptr);
    catchFirst();
    player_.run(1);
    EXPECT_FALSE(player_.ball()->isHeld());

    GamePlayPlayer second;
    level_ = GamePlayPlayer::levelFromText(levelWith(R"(, "bucketType": 7, "otherValue": 1000)"));
    ASSERT_TRUE(second.open(level_.get()));
    auto* rocket = dynamic_cast<BucketViewRocket*>(second.view()->getBucketViews().front());
    // Forty frames are about 0.67 s, past the first half second, so the rocket is above 128 points
    // but far below its top at 1000.
    second.run(40);
    ASSERT_TRUE(second.ball()->isHeld());
    second.touch({360, 640});
    const float height = rocket->position().y;
    EXPECT_GT(height, 128.0f);
    EXPECT_FALSE(rocket->getExhaust()->isVisible());
    second.run(24);
    EXPECT_FLOAT_EQ(rocket->position().y, height) << "waits 0.4 s where it was";
    second.run(45);  // down again before the ball falls back into it
    EXPECT_FLOAT_EQ(rocket->position().y, 0.0f);
}

TEST_F(BucketKindsTest, GoalHoldsAndShakesTheBallThenFiresTheFinalShot) {
    level_ = GamePlayPlayer::levelFromText(R"({"name": "t", "starting": {"x": 0.0, "y": 0.0}, "borderT": 20000,
        "buckets": [{"name": "goal", "position": {"x": 0.0, "y": 0.0}, "progress": 100}]})");
    // The bucket has no bucketType. Its progress of 100 is what makes it the goal.
    ASSERT_TRUE(player_.open(level_.get()));
    auto* goal = dynamic_cast<BucketViewGold*>(player_.view()->getBucketViews().front());
    ASSERT_NE(goal, nullptr);
    // Keeps three kinds of entry from the player's record in the order they came, so other calls
    // do not disturb the comparison.
    const auto journal = [this] {
        std::vector<std::string> lines;
        for (const std::string& line : player_.lines)
            if (line == "finishGame" || line == "goldEffect" || line == "finishView") lines.push_back(line);
        return lines;
    };
    EXPECT_EQ(goal->getFlagSprite()->frame(), nullptr) << "no flag before the first catch";
    catchFirst();
    EXPECT_EQ(journal(), std::vector<std::string>{"finishGame"});
    ASSERT_NE(goal->getFlagSprite()->frame(), nullptr);
    EXPECT_EQ(goal->getFlagSprite()->frame(), brisk::FrameCatalog::shared().frame("bucket/flag/0.png")) << "the type-0 flag";
    ASSERT_NE(goal->getPrepareAnimation(), nullptr);
    brisk::Vec2 target;
    float factor = 2.0f;
    // Both arguments are passed by reference and overwritten: the factor goes from 2 to 6.
    goal->setCameraConfirm(target, factor);
    EXPECT_FLOAT_EQ(factor, 6.0f);
    int frames = 0;
    // The journal holds finishGame alone until the shot adds its entries, so a second entry ends
    // the loop. The limit of 400 frames is far beyond the expected 156.
    while (journal().size() == 1 && frames < 400) {
        player_.run(1);
        ++frames;
        const brisk::Vec2 offset = goal->position() - goal->getRestPosition();
        // The shake moves sideways by whole points, up to 6 either way from the rest position. The
        // vertical offset has the same limit but is not checked for whole numbers.
        EXPECT_EQ(offset.x, std::round(offset.x));
        EXPECT_LE(std::fabs(offset.x), 6.0f);
        EXPECT_LE(std::fabs(offset.y), 6.0f);
        // Cleared in each round, so a call that left the target unwritten could not pass with the
        // last frame's value.
        target = {};
        goal->setCameraConfirm(target, factor);
        EXPECT_FLOAT_EQ(target.y, -(goal->position().y + 240.0f));
    }
    EXPECT_NEAR(frames * kStep, 2.6f, 2 * kStep);
    EXPECT_EQ(journal(), (std::vector<std::string>{"finishGame", "goldEffect", "finishView"}));
    EXPECT_FALSE(player_.ball()->isHeld());
    EXPECT_EQ(goal->position(), goal->getRestPosition());
    EXPECT_EQ(goal->getPrepareAnimation(), nullptr);
    EXPECT_EQ(goal->getShootDirection(), 0);
}

}  // namespace
