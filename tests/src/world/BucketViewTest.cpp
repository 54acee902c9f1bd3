/*
 * Checks what buckets share whatever their kind: the pictures for each rotation step, the class
 * and image set chosen by type, the countdown, the display after a shot and the motion along a
 * path. A level is built from JSON and played frame by frame, and the pictures shown are compared
 * by pointer with the frames in the shared GamePlayCache. The ball's home bucket is the first
 * view, so further buckets are found from index 1 on.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeindex>
#include <vector>

#include "engine/base/Log.h"
#include "level/ResourceBucket.h"
#include "tests/src/support/GamePlayPlayer.h"
#include "ui/ShiningSprite.h"
#include "world/BucketKinds.h"
#include "world/BucketView.h"
#include "world/BucketViewAuto.h"
#include "world/BucketViewAutoaim.h"
#include "world/BucketViewGold.h"
#include "world/BucketViewOnce.h"
#include "world/BucketViewRandom.h"
#include "world/BucketViewRocket.h"
#include "world/BucketViewRotate.h"

namespace {

using testsupport::GamePlayPlayer;

// A level whose ball starts in the bucket "home"; `buckets` is the JSON of further buckets.
std::string levelWith(const std::string& home, const std::string& buckets = "") {
    // The home text continues an open object, so it is empty or starts with a comma, while the
    // further buckets must not start with one.
    return R"({"name": "t", "starting": {"x": 0.0, "y": 0.0}, "buckets": [)"
           R"({"name": "home", "position": {"x": 0.0, "y": 0.0}, "progress": 0)" + home + "}" +
           (buckets.empty() ? "" : "," + buckets) + "]}";
}

class BucketViewTest : public ::testing::Test {
protected:
    // Null means that the level did not load or open, or that it built no bucket.
    BucketView* openHome(const std::string& home, const std::string& buckets = "") {
        level_ = GamePlayPlayer::levelFromText(levelWith(home, buckets));
        if (!level_ || !player_.open(level_.get())) return nullptr;
        return player_.view()->getBucketViews().empty() ? nullptr : player_.view()->getBucketViews().front();
    }
    GamePlayCache* cache() { return GamePlayCache::getInstance(); }

    GamePlayPlayer player_;
    brisk::Retained<ResourceLevel> level_;
};

TEST(BucketRotation, StepOfRotationValue) {
    // The fraction is cut off towards zero before wrapping into 0 to 15. So -0.5 gives 0 where
    // rounding down would give 15, and -15.2 becomes -15 and then 1. NaN has no defined conversion
    // to int and needs its own answer, 0.
    const std::pair<float, int> cases[] = {{0, 0}, {3, 3}, {15.9f, 15}, {16, 0}, {17.9f, 1}, {-1, 15}, {-16, 0},
                                           {-17, 15}, {-0.5f, 0}, {-15.2f, 1}, {33, 1}, {NAN, 0}};
    for (const auto& [value, step] : cases) EXPECT_EQ(BucketView::rotationStepOf(value), step) << value;
}

TEST_F(BucketViewTest, RotationShowsItsFrameFlagAndAim) {
    BucketView* bucket = openHome(R"(, "rotation": 3)", R"({"name": "b", "position": {"x": 0.0, "y": 900.0}, "rotation": 4})");
    ASSERT_NE(bucket, nullptr);
    EXPECT_EQ(bucket->getRotationStep(), 3);
    EXPECT_EQ(bucket->getBodySprite()->frame(), cache()->bucketFrames[0][3].get());
    EXPECT_EQ(bucket->getLightSprite()->frame(), cache()->bucketLightFrames[3].get());
    EXPECT_EQ(bucket->getShootDirection(), 0) << "an odd step keeps the previous aim";
    EXPECT_FLOAT_EQ(bucket->getShootRotation(), -90.0f);
    // A step is 22.5 degrees, so step 3 is 67.5. The expected place lies 4 points from (0, -20) in
    // that direction: 4 × sin 67.5° is 3.6955, and -20 - 4 × cos 67.5° is -21.5307.
    EXPECT_NEAR(bucket->getFlagSprite()->positionX(), 3.6955f, 1e-3f);
    EXPECT_NEAR(bucket->getFlagSprite()->positionY(), -21.5307f, 1e-3f);
    EXPECT_FLOAT_EQ(bucket->getFlagSprite()->rotation(), 67.5f);

    BucketView* right = player_.view()->getBucketViews()[1];
    // Two rotation steps make one direction of 45 degrees counted from -90, so step 4 gives
    // direction 2 and an angle of 0, to the right.
    EXPECT_EQ(right->getShootDirection(), 2);
    EXPECT_FLOAT_EQ(right->getShootRotation(), 0.0f);
    ASSERT_NE(right->getB2Body(), nullptr);
    EXPECT_FLOAT_EQ(right->getB2Body()->GetPosition().y, 900.0f / 96.0f);
    // A sensor reports the contact without pushing the ball away, so the ball can enter the
    // bucket.
    EXPECT_TRUE(right->getB2Body()->GetFixtureList()->IsSensor());
}

// Each "bucketType" builds its class and draws its own image set.
TEST_F(BucketViewTest, EveryKindBuildsItsClassWithItsImageSet) {
    // Type, class and image set are listed separately because they do not follow from one another:
    // type 4 is a plain BucketView with its own set, and type 100 has its own class but set 0.
    struct Case { std::int32_t type; std::type_index view; int set; };
    const std::vector<Case> cases = {
        {0, typeid(BucketView), 0},        {1, typeid(BucketViewAuto), 1},   {2, typeid(BucketViewAutoaim), 2},
        {3, typeid(BucketViewRotate), 3},  {4, typeid(BucketView), 4},       {5, typeid(BucketViewRandom), 5},
        {6, typeid(BucketViewOnce), 6},    {7, typeid(BucketViewRocket), 7}, {100, typeid(BucketViewGold), 0},
    };
    // Ties the table to the registered kinds, so a newly added kind fails here until it gets a
    // row.
    ASSERT_EQ(cases.size(), BucketKinds::all().size());
    std::string others;
    for (const Case& c : cases) {
        // Spaced 400 points apart by type, which keeps the buckets clear of each other and of the
        // home bucket at 0.
        others += R"(,{"name": "k)" + std::to_string(c.type) + R"(", "bucketType": )" + std::to_string(c.type) +
                  R"(, "position": {"x": 0.0, "y": )" + std::to_string(400 * (c.type + 1)) + "}}";
    }
    // Drops the comma before the first object, since levelWith puts in its own.
    ASSERT_NE(openHome("", others.substr(1)), nullptr);
    const std::vector<BucketView*>& views = player_.view()->getBucketViews();
    ASSERT_EQ(views.size(), cases.size() + 1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        BucketView* view = views[i + 1];
        // typeid on the object itself gives its exact class. A dynamic_cast would also accept a
        // derived class and miss a BucketView type built as one of its subclasses.
        EXPECT_EQ(std::type_index(typeid(*view)), c.view) << c.type;
        EXPECT_EQ(BucketKinds::frameSetOf(c.type), c.set) << c.type;
        if (c.type == BucketKinds::kGoal) continue;  // the goal draws its own pictures (its kind's tests)
        EXPECT_EQ(view->getFlagSprite()->frame(), cache()->bucketFlagFrames[static_cast<std::size_t>(c.set)].get()) << c.type;
        EXPECT_EQ(view->getBodySprite()->frame(),
                  cache()->bucketFrames[static_cast<std::size_t>(c.set)][static_cast<std::size_t>(view->getRotationStep())].get())
            << c.type;
    }
}

TEST_F(BucketViewTest, UnknownTypesBuildNothingAndAWideTimerCountsNot) {
    brisk::LogCapture log;
    BucketView* bucket = openHome(R"(, "timer": 12)",
                                  R"({"name": "eight", "bucketType": 8, "position": {"x": 0.0, "y": 400.0}},)"
                                  R"({"name": "minus", "bucketType": -1, "position": {"x": 0.0, "y": 800.0}})");
    ASSERT_NE(bucket, nullptr);
    // Types 8 and -1 are unknown and are left out, so the home bucket is the single view. Its
    // timer of 12 is logged and counts as 0.
    EXPECT_EQ(player_.view()->getBucketViews().size(), 1u);
    EXPECT_EQ(bucket->getTimerValue(), 0);
    EXPECT_TRUE(log.contains("timer 12"));
    player_.run(400);
    EXPECT_TRUE(player_.ball()->isHeld()) << "no countdown shoots the ball";
    // A negative timer is named as it was written, not as its unsigned pattern.
    brisk::LogCapture negative;
    GamePlayPlayer second;
    brisk::Retained<ResourceLevel> level = GamePlayPlayer::levelFromText(
        R"({"name": "t", "buckets": [{"name": "minus", "timer": -1, "position": {"x": 0.0, "y": 0.0}}]})");
    ASSERT_TRUE(second.open(level.get()));
    EXPECT_TRUE(negative.contains("bucket \"minus\" has the timer -1 ")) << negative.text();
}

TEST_F(BucketViewTest, PlainCountdownShowsDigitsThenShoots) {
    BucketView* bucket = openHome(R"(, "timer": 3)");
    ASSERT_NE(bucket, nullptr);
    player_.run(2);
    std::vector<brisk::ImageFrame*> shown;
    for (int i = 0; i < 200 && player_.ball()->isHeld(); ++i) {
        brisk::ImageFrame* frame = bucket->getFlagSprite()->frame();
        // A picture is noted when it differs from the last one, so the list holds the order of the
        // pictures and not how long each stayed.
        if (shown.empty() || shown.back() != frame) shown.push_back(frame);
        player_.run(1);
    }
    EXPECT_FALSE(player_.ball()->isHeld()) << "the countdown shot the ball";
    EXPECT_NEAR(static_cast<float>(player_.frame()), 3.0f * 60.0f, 4.0f) << "3 s after the catch";
    const auto& digits = cache()->bucketTimerFrames;
    ASSERT_GE(shown.size(), 3u);
    std::vector<brisk::ImageFrame*> expected = {digits[3].get(), digits[2].get(), digits[1].get()};
    // The last three are compared, because a picture from before the countdown may stand at the
    // front of the list. The size check above must come first, as stepping back three from the end
    // of a shorter list is undefined.
    std::vector<brisk::ImageFrame*> tail(shown.end() - 3, shown.end());
    EXPECT_EQ(tail, expected);
}

TEST_F(BucketViewTest, OtherTypesShowTheFlagBetweenDigits) {
    BucketView* bucket = openHome(R"(, "timer": 3, "bucketType": 4)");
    ASSERT_NE(bucket, nullptr);
    player_.run(2);
    std::vector<brisk::ImageFrame*> shown;
    while (player_.ball()->isHeld() && player_.frame() < 400) {
        brisk::ImageFrame* frame = bucket->getFlagSprite()->frame();
        if (shown.empty() || shown.back() != frame) shown.push_back(frame);
        player_.run(1);
    }
    brisk::ImageFrame* flag = cache()->bucketFlagFrames[4].get();
    const auto& digits = cache()->bucketTimerFrames;
    // The last five pictures are compared, from the flag that follows the first digit to the flag
    // at the shot.
    const std::vector<brisk::ImageFrame*> expected = {flag, digits[2].get(), flag, digits[1].get(), flag};
    ASSERT_GE(shown.size(), expected.size());
    EXPECT_EQ(std::vector<brisk::ImageFrame*>(shown.end() - 5, shown.end()), expected);
}

TEST_F(BucketViewTest, WaitingCountdownBlinksItsDigit) {
    // The second bucket stands 2000 points away and does not hold the ball, so it shows how a
    // timer looks while it waits.
    BucketView* bucket = openHome("", R"({"name": "next", "timer": 3, "position": {"x": 0.0, "y": 2000.0}})");
    ASSERT_NE(bucket, nullptr);
    BucketView* waiting = player_.view()->getBucketViews()[1];
    brisk::ImageFrame* flag = cache()->bucketFlagFrames[0].get();
    brisk::ImageFrame* three = cache()->bucketTimerFrames[3].get();
    std::vector<long> changes;
    brisk::ImageFrame* last = waiting->getFlagSprite()->frame();
    EXPECT_EQ(last, flag);
    for (int i = 0; i < 120; ++i) {
        player_.run(1);
        brisk::ImageFrame* now = waiting->getFlagSprite()->frame();
        if (now != last) changes.push_back(player_.frame());
        // The digit stays at the full 3 s, since the time does not run down before the ball
        // arrives.
        EXPECT_TRUE(now == flag || now == three);
        last = now;
    }
    ASSERT_GE(changes.size(), 3u);
    // The picture changes after 0.48 s, or 28.8 frames. The tolerance is there because a change
    // can fall only on a whole frame.
    EXPECT_NEAR(changes[1] - changes[0], 0.48f * 60.0f, 1.5f);
}

TEST_F(BucketViewTest, AfterAShotTheBucketShowsItsAimForAQuarterSecond) {
    BucketView* bucket = openHome(R"(, "rotation": 2, "autoRotate": 1, "autoSpeed": 4.0)");
    ASSERT_NE(bucket, nullptr);
    player_.run(5);
    // Read before the shot, as the bucket goes on turning and its aim may change afterwards.
    const int direction = bucket->getShootDirection();
    ASSERT_TRUE(player_.view()->tryShootBall());
    EXPECT_FALSE(bucket->isRotationShown());
    // Directions count in pairs of rotation steps, so the picture for direction d is frame 2 × d.
    brisk::ImageFrame* aimed = cache()->bucketFrames[0][static_cast<std::size_t>(2 * direction)].get();
    // Twelve frames are 0.2 s, inside the quarter second. The four below bring it to about 0.27 s,
    // and the live rotation is shown again.
    player_.run(12);
    EXPECT_EQ(bucket->getBodySprite()->frame(), aimed) << "the rotation moved on but is not shown";
    EXPECT_NE(bucket->getRotationStep(), 2 * direction);
    player_.run(4);
    EXPECT_TRUE(bucket->isRotationShown());
    EXPECT_EQ(bucket->getBodySprite()->frame(), cache()->bucketFrames[0][static_cast<std::size_t>(bucket->getRotationStep())].get());
}

TEST_F(BucketViewTest, PathMotionFollowsTheClockAndAZeroPathStaysPut) {
    const std::string path = R"(, "motionOn": 1, "motions": [{"name": "m", "motionType": 1, "motionTime": 2.0,
        "motionSpeed": 60.0, "motionOrigin": {"x": 100.0, "y": 300.0}}])";
    const std::string zero = R"(, "motionOn": 1, "motions": [{"name": "z", "motionType": 1, "motionTime": 0.0,
        "motionSpeed": 60.0, "motionOrigin": {"x": 100.0, "y": 300.0}}])";
    // The path's origin replaces the position given for the moving bucket, so it starts at x = 100
    // and not at 0. The other path lasts no time and cannot be looped, so it is dropped and that
    // bucket keeps its own position.
    BucketView* home = openHome("", R"({"name": "moving", "position": {"x": 0.0, "y": 2000.0})" + path + "}," +
                                        R"({"name": "still", "position": {"x": 50.0, "y": 2500.0})" + zero + "}");
    ASSERT_NE(home, nullptr);
    BucketView* moving = player_.view()->getBucketViews()[1];
    BucketView* still = player_.view()->getBucketViews()[2];
    EXPECT_FLOAT_EQ(moving->positionX(), 100.0f) << "placed on its path at once";
    player_.run(60);
    EXPECT_NEAR(moving->positionX(), 100.0f + 60.0f * GamePlayTimer::currentS, 0.5f);
    // The physics body must follow the view, or the ball would be caught where the bucket used to
    // be.
    EXPECT_NEAR(moving->getB2Body()->GetPosition().x * 96.0f, moving->positionX(), 1e-2f);
    player_.run(90);  // 2.5 s: the path of 2 s looped
    // The place is worked out from the game clock modulo the 2 s of the path: at 2.5 s the
    // remainder is 0.5, which gives 100 + 60 × 0.5 = 130.
    EXPECT_NEAR(moving->positionX(), 100.0f + 60.0f * std::fmod(GamePlayTimer::currentS, 2.0f), 0.5f);
    EXPECT_TRUE(still->getMotions().empty());
    EXPECT_FLOAT_EQ(still->positionX(), 50.0f);
    EXPECT_FLOAT_EQ(still->positionY(), 2500.0f);
}

}  // namespace
